// The one crossing between the core's Windows-1252 bytes and Qt's Unicode text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace maladies {

QString FromWindows1252(std::string_view bytes);

// A character that Windows-1252 cannot hold becomes "?".
std::string ToWindows1252(const QString& text);

}  // namespace maladies
