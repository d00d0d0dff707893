// The lap chart module's entry point, found by name when the program loads the module.
#include <QtGlobal>

#include "ui/LapChartView.h"

extern "C" Q_DECL_EXPORT corvalen::LapChart* CorvalenMakeLapChart(QWidget* parent) {
  return new corvalen::LapChartView(parent);
}
