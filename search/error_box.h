// What the window's error box shows for a failure. The checker says what that box would show,
// so both take the text from here.
#pragma once

#include <string>
#include <string_view>

namespace maladies {

// The box ends a message with a full stop unless its last byte is "." or below, so that
// "Fichier introuvable" reads as a sentence while a message ending in "." gets no second one.
inline std::string WithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

}  // namespace maladies
