#pragma once
#include <string>

namespace docspool {

// Where the run is; the watchdog ends a run that is stuck with that stage's exit code and line.
enum class Stage { LoadLibrary, Analyse, LoadDocument, Print };

// Starts the watchdog: after `seconds` the program writes the current stage's failure line and
// ends with its exit code. The library bounds its own work; this catches anything else (a printing
// system that stops answering) before the caller gives up on us. A run ended while printing leaves
// no job: the print server makes one only of a whole document.
void StartWatchdog(unsigned seconds);
void EnterStage(Stage stage);
// Names the file and the printer in the lines the watchdog ends a run with; called once, before the
// first stage. Until then it writes the fixed texts alone.
void DescribeRun(const std::string& file, const std::string& printer);

}  // namespace docspool
