#pragma once
// The main window of `velmora --check`: "creating" it loads the boot script
// through the file layer (failing as the real window does when the script
// cannot be read), and "running" it prints what start-up found, a short
// summary on the output stream, and ends with exit code 0. No native window is
// opened and no scenario runs.

#include <ostream>

#include "app/main_window.h"
#include "app/startup_services.h"

namespace velmora {

class CBootCheckWindow final : public IMainWindow {
 public:
  CBootCheckWindow(IStartupServices& services, std::ostream& out);

  bool Create(const CMainWindowParameters& parameters) override;
  bool HasWindow() const override { return m_created; }
  int Run() override;

 private:
  IStartupServices& m_services;
  std::ostream& m_out;
  CMainWindowParameters m_parameters;
  bool m_created = false;
  size_t m_bootScriptSize = 0;
};

}  // namespace velmora
