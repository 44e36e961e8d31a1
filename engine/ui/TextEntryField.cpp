/*
 * Keeps the committed text of an editable field and a separate composing run, with every edit made
 * at the end of the text. Incoming text is walked one UTF-8 sequence at a time and filtered by
 * keyboard type. It is then checked against a maximum counted in UTF-16 units, appended, cut back
 * if needed and reported through afterChange. Editing calls do nothing or return false until
 * beginEditing has succeeded. The listener is asked before editing starts or stops, and is told
 * after each change.
 */
#include "engine/ui/TextEntryField.h"

namespace engine {
namespace ui {
namespace {

// Length in bytes of the UTF-8 sequence starting with lead; 1 for a stray byte.
size_t sequenceLength(unsigned char lead) {
    // Lead bytes from 0xF8 up fall through to the second test and count 1, as do continuation
    // bytes 0x80 to 0xBF; the bytes that follow a lead are not checked.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Calls each(start, length) for every character of utf8, clamping a truncated tail.
template <typename Each>
void forEachCharacter(const std::string& utf8, Each each) {
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
        // A sequence cut off by the end of the string is clamped: for "a" followed by a lone
        // three-byte lead, the second step gets n = 1, so the walk always stops exactly at size().
        if (i + n > utf8.size()) n = utf8.size() - i;
        each(i, n);
        i += n;
    }
}

std::string stripObjectReplacement(const std::string& utf8) {
    std::string out;
    // The comparison runs per character, so the mark's bytes are removed only when they form one
    // whole sequence, not when they straddle two characters.
    const std::string mark = TextEntryField::kObjectReplacement;
    forEachCharacter(utf8, [&](size_t start, size_t n) {
        if (utf8.compare(start, n, mark) != 0) out.append(utf8, start, n);
    });
    return out;
}

}  // namespace

size_t utf16Length(const std::string& utf8) {
    size_t units = 0;
    // For example, one ASCII byte plus one four-byte sequence gives 1 + 2 = 3 units; a clamped
    // truncated tail counts 1.
    forEachCharacter(utf8, [&](size_t, size_t n) { units += n == 4 ? 2 : 1; });
    return units;
}

std::string utf16Prefix(const std::string& utf8, size_t units) {
    size_t used = 0;
    size_t end = 0;
    bool full = false;
    forEachCharacter(utf8, [&](size_t start, size_t n) {
        // Once a character has not fitted, later ones are skipped even if they are narrower, since
        // otherwise end would jump past the one left out. For units 3 and "ab", a four-byte
        // sequence, then "c", the result is "ab".
        if (full) return;
        const size_t width = n == 4 ? 2 : 1;
        if (used + width > units) {
            full = true;
            return;
        }
        used += width;
        end = start + n;
    });
    return utf8.substr(0, end);
}

// The mark is stripped on every read, so _text itself may keep it while the listener and did-end
// always see the stripped form.
std::string TextEntryField::getText() const { return stripObjectReplacement(_text); }

void TextEntryField::setText(const std::string& text) {
    _text = text;
    _marked.clear();
}

std::string TextEntryField::displayText() const {
    if (!_secure) return _text + _marked;
    std::string dots;
    // One dot per character of the committed text, counted with the same sequence walk; the
    // composing run is appended unmasked.
    forEachCharacter(_text, [&](size_t, size_t) { dots += "\xE2\x97\x8F"; });
    return dots + _marked;
}

std::string TextEntryField::copyText() const { return _secure ? std::string() : getText(); }

bool TextEntryField::beginEditing() {
    if (_editing) return true;
    // Without a listener, beginning is always allowed; a call made while already editing returns
    // true without asking again.
    if (_listener && !_listener->textEntryShouldBeginEditing(this)) return false;
    _editing = true;
    if (_listener) _listener->textEntryDidBeginEditing(this);
    return true;
}

bool TextEntryField::endEditing() {
    if (!_editing) return true;
    if (_listener && !_listener->textEntryShouldEndEditing(this)) return false;
    _editing = false;
    // A composition still open when editing ends is dropped, as the keyboard goes away.
    _marked.clear();
    if (_listener) _listener->textEntryDidEndEditing(this, getText());
    return true;
}

std::string TextEntryField::filter(const std::string& utf8) const {
    std::string out;
    forEachCharacter(utf8, [&](size_t start, size_t n) {
        const char c = utf8[start];
        bool keep = true;
        switch (_keyboardType) {
            case KeyboardType::DECIMAL_PAD:
                // Only single-byte characters can pass on these pads, so any multi-byte sequence
                // is dropped; other keyboard types keep everything.
                keep = n == 1 && ((c >= '0' && c <= '9') || c == '.');
                break;
            case KeyboardType::PHONE_PAD:
                keep = n == 1 && ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+');
                break;
            default:
                break;
        }
        if (keep) out.append(utf8, start, n);
    });
    return out;
}

bool TextEntryField::shouldChange(size_t location, size_t length, size_t replacementUnits) const {
    if (_maxLength < 0) return true;
    const size_t current = utf16Length(_text);
    // A range reaching past the text is refused; this also keeps current - length below from
    // wrapping.
    if (location + length > current) return false;
    // With a maximum of 5 and 4 units present, replacing nothing by 2 units gives 6 and is
    // refused, while 1 unit gives 5 and passes.
    return current - length + replacementUnits <= static_cast<size_t>(_maxLength);
}

bool TextEntryField::insertText(const std::string& utf8) {
    if (!_editing) return false;
    // Typing or committing replaces any composing run, which is discarded rather than merged.
    _marked.clear();
    std::string incoming = utf8;
    if (!_multiLine) {
        const size_t lineBreak = incoming.find_first_of("\r\n");
        if (lineBreak != std::string::npos) {
            // The part before the first break is inserted on its own, then the break acts as
            // return, which ends a single-line field. Text after the break is not inserted, and
            // the result reflects only the first part.
            const bool appended = insertText(incoming.substr(0, lineBreak));
            pressReturn();
            return appended;
        }
    }
    incoming = filter(incoming);
    if (incoming.empty()) return false;
    // Checked as an append at the end, all or nothing: text that would pass the maximum by even
    // one unit is rejected whole, not cut.
    if (!shouldChange(utf16Length(_text), 0, utf16Length(incoming))) return false;
    _text += incoming;
    afterChange();
    return true;
}

bool TextEntryField::paste(const std::string& utf8) {
    if (!_editing) return false;
    std::string incoming;
    if (_multiLine) {
        incoming = utf8;
    } else {
        // Line breaks are removed byte by byte here, so insertText never sees one and a
        // single-line paste never ends editing.
        for (char c : utf8) {
            if (c != '\r' && c != '\n') incoming += c;
        }
    }
    return insertText(incoming);
}

void TextEntryField::deleteBackward() {
    if (!_editing) return;
    if (!_marked.empty()) {
        _marked.clear();
        if (_listener) _listener->textEntryMarkedTextChanged(this);
        return;
    }
    if (_text.empty()) return;
    size_t last = 0;
    // Finds the start of the last sequence, so a multi-byte character is erased as a whole.
    forEachCharacter(_text, [&](size_t start, size_t) { last = start; });
    _text.erase(last);
    afterChange();
}

void TextEntryField::pressReturn() {
    if (!_editing) return;
    if (!_multiLine) {
        // Editing continues if the listener refuses to end it.
        endEditing();
        return;
    }
    _marked.clear();
    // A line break counts as one UTF-16 unit.
    if (!shouldChange(utf16Length(_text), 0, 1)) return;
    _text += '\n';
    afterChange();
}

void TextEntryField::setMarkedText(const std::string& utf8) {
    if (!_editing) return;
    // The run is taken as given: there is no filter, no length check and no textEntryChanged until
    // it is committed.
    _marked = utf8;
    if (_listener) _listener->textEntryMarkedTextChanged(this);
}

void TextEntryField::unmarkText() {
    if (_marked.empty()) return;
    // Copied first because insertText clears _marked before reading its argument, so passing
    // _marked itself would commit nothing.
    const std::string committed = _marked;
    _marked.clear();
    insertText(committed);
}

void TextEntryField::afterChange() {
    // Text can arrive around the change check (an input method replacing a range); the cut
    // keeps the limit without leaving half a surrogate pair behind.
    if (_maxLength >= 0 && utf16Length(_text) > static_cast<size_t>(_maxLength)) {
        // With a maximum of 3 and "ab" plus a four-byte sequence (4 units), the text becomes "ab",
        // which is 2 units, not 3.
        _text = utf16Prefix(_text, static_cast<size_t>(_maxLength));
    }
    if (_listener) _listener->textEntryChanged(this, getText());
}

}  // namespace ui
}  // namespace engine
