#include "program/LapChartModule.h"

#include "program/ProgramModule.h"

namespace corvalen {

LapChartModule::LapChartModule(QString programFolder) : programFolder_(std::move(programFolder)) {}

// Asked on the window's thread only, when a chart window is made.
LapChart* LapChartModule::MakeChart(QWidget* parent, QString& why) {
  if (!tried_) {
    tried_ = true;
    make_ = reinterpret_cast<Make>(ProgramModuleEntry(
        programFolder_, "libcorvalen_chart.so", "lap chart", "CorvalenMakeLapChart", missing_));
  }
  if (!make_) {
    why = missing_;
    return nullptr;
  }
  return make_(parent);
}

}  // namespace corvalen
