#pragma once
// Escaping text for the XML documents the engine writes (property lists, the user-defaults
// store), so that tinyxml2 reads back exactly the bytes written.

#include <string>

namespace engine {

// Appends the text with markup characters as entities and every control character as a
// character reference: a raw carriage return would come back as a line feed, and a raw tab
// or line feed inside an attribute may come back as a space. Other bytes pass unchanged.
inline void appendXmlEscaped(std::string& out, const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (c < 0x20) {
                    out += "&#" + std::to_string(c) + ";";
                } else {
                    out += ch;
                }
        }
    }
}

}  // namespace engine
