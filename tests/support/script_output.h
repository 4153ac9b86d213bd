#pragma once
// What mlogcmd shows while it runs mlogarch's two scripts: lines with CR
// LF, the screen clear, the drive prompts, and how each script ends.
#include <initializer_list>
#include <string>

namespace mlogtest {

inline std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// CLS into a pipe or a file: nothing (a terminal gets its own clear).
inline const std::string cls;
// The critical-error prompt with the key that answered it.
inline std::string criticalPrompt(const std::string& message, char key) {
  return crlf({"", message}) + "Abort, Retry, Fail?" + key + "\r\n";
}
inline const std::string backupEnd = crlf({"", "", "Press any key to continue . . ."}) + cls;
inline const std::string backupGood = crlf({"", "Backup Complete ......"}) + backupEnd;
inline const std::string backupBad = crlf({"Backup terminated abnormally ...."}) + backupEnd;
inline const std::string restoreGood = crlf({"", "Restore Complete ......", "Press any key to continue . . ."}) + cls;
inline const std::string restoreBad =
    crlf({"", "Restore terminated ....", "", "", "Press any key to continue . . ."}) + cls;
inline const std::string notOurDisk =
    crlf({"", "This disk does not contain MOTORLOG Ver 3.1 data files!", "Press any key to continue . . ."}) + cls;

}  // namespace mlogtest
