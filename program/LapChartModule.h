#pragma once

#include <QString>

#include "ui/LapChartKit.h"

namespace corvalen {

// The lap charts from their module, which brings Qt Charts: loaded when the chart window is
// first opened, not at every start. Without the module the chart window says why.
class LapChartModule : public LapChartKit {
 public:
  // The module is looked for in the program's folder (a build), then where the package puts it
  // beside bin/ (lib/<architecture>/corvalen).
  explicit LapChartModule(QString programFolder);

  LapChart* MakeChart(QWidget* parent, QString& why) override;

 private:
  using Make = LapChart* (*)(QWidget* parent);

  QString programFolder_;
  bool tried_ = false;
  QString missing_;
  Make make_ = nullptr;
};

}  // namespace corvalen
