/*
 * Turns parsed keyboard reports into presses, and presses into PC keys. For a "CSI ... u" report,
 * kittyKeyPress splits the fields into a KeyPress and works out the lock state, then pcKeysOf
 * chooses the keys. A modifyOtherKeys press enters at pcKeysOf directly, without text. The order
 * of the tests in pcKeysOf decides which reading wins when several fit. Nothing is remembered
 * between calls; the caller keeps the locks.
 */
#include "kitty_keyboard.h"

#include "pc_keys.h"
#include "pc_scan_codes.h"

namespace terminal {

namespace {

namespace scan_code = devices::scan_code;

constexpr unsigned heldModifiers = modifier::shift | modifier::alt | modifier::ctrl;

// Kitty's private-use codes of the keypad and the modifier and lock keys
// ("Functional key definitions" in the protocol's document).
constexpr long kittyFirstFunctional = 57344, kittyLastFunctional = 63743;
constexpr long kittyKeypad0 = 57399, kittyKeypadDecimal = 57409, kittyKeypadEnter = 57414;
constexpr long kittyKeypadSeparator = 57416;
constexpr long kittyKeypadLeft = 57417, kittyKeypadDelete = 57426;
constexpr long kittyCapsLock = 57358, kittyNumLock = 57360;
constexpr long kittyRelease = 3;  // the event type of a key release

devices::Key ext(std::uint8_t code) { return devices::extendedKey(code); }
devices::Key pcChar(char ch) { return devices::Key(1, ch); }

std::vector<devices::Key> textKeys(const std::vector<char32_t>& text) {
  std::vector<devices::Key> keys;
  for (char32_t ch : text) keys.push_back(textKey(ch));
  return keys;
}

std::vector<devices::Key> keysOf(std::optional<devices::Key> key) {
  if (!key) return {};
  return {std::move(*key)};
}

// Esc, Enter, Tab and Backspace, whose PC codes change with the modifiers.
std::optional<devices::Key> editingKey(long code, unsigned held) {
  // The order of the tests ranks the modifiers: Ctrl-Alt-Enter comes out as Alt-Enter, and Shift
  // wins over both others for Tab.
  switch (code) {
    case 27: return pcChar(27);
    case 13: case kittyKeypadEnter:
      if (held & modifier::alt) return ext(scan_code::altEnter);
      return pcChar(held & modifier::ctrl ? '\n' : '\r');
    case 9:
      if (held & modifier::shift) return ext(scan_code::shiftTab);
      if (held & modifier::alt) return ext(scan_code::altTab);
      if (held & modifier::ctrl) return ext(scan_code::ctrlTab);
      return pcChar('\t');
    case 127: case 8:
      if (held & modifier::alt) return ext(scan_code::altBackspace);
      return pcChar(held & modifier::ctrl ? 0x7F : '\b');
    default: return std::nullopt;
  }
}

// The keypad's keys without their text (Num Lock off): the navigation keys
// of the PC keypad; nullopt for the other functional keys.
std::optional<devices::Key> keypadKey(long code, unsigned held) {
  // Indexed by distance from kittyKeypadLeft, so the order must follow the codes: 57420 - 57417 =
  // 3 gives down.
  constexpr NamedKey keypadKeys[] = {
      NamedKey::left, NamedKey::right, NamedKey::up, NamedKey::down, NamedKey::pageUp,
      NamedKey::pageDown, NamedKey::home, NamedKey::end, NamedKey::insert, NamedKey::del};
  // Indexed by distance from kittyKeypadDecimal: 57410 gives index 1, '/'. The '.' at index 0 only
  // keeps the places right, as the branch above takes that code.
  constexpr char keypadOperators[] = "./*-+\r=,";
  if (code >= kittyKeypad0 && code <= kittyKeypadDecimal) {
    const char key = code == kittyKeypadDecimal ? '.' : static_cast<char>('0' + (code - kittyKeypad0));
    if (auto named = keypadNavigationKey(key)) return ext(scanCode(*named, held));
    return std::nullopt;
  }
  if (code > kittyKeypadDecimal && code <= kittyKeypadSeparator)
    return pcChar(keypadOperators[code - kittyKeypadDecimal]);
  if (code >= kittyKeypadLeft && code <= kittyKeypadDelete)
    return ext(scanCode(keypadKeys[code - kittyKeypadLeft], held));
  return std::nullopt;
}

std::optional<devices::Key> ctrlKey(long code) {
  // Control codes by subtraction: 'c' gives 3, and '[' (0x5B) less '@' (0x40) gives 27.
  if (code >= 'a' && code <= 'z') return pcChar(static_cast<char>(code - 'a' + 1));
  if (code >= '[' && code <= '_') return pcChar(static_cast<char>(code - '@'));
  if (code == ' ' || code == '@' || code == '2') return ext(scan_code::ctrlAt);
  return std::nullopt;
}

// A text key that came without its text: the shifted form where the
// terminal named it, else Shift and Caps Lock applied to a letter.
char32_t typedChar(const KeyPress& press) {
  const unsigned held = press.bits & heldModifiers;
  auto ch = static_cast<char32_t>(press.code);
  if ((held & modifier::shift) && press.shifted > 0) return static_cast<char32_t>(press.shifted);
  // Shift and Caps Lock cancel out: 'a' with either one becomes 'A', with both it stays 'a'. Only
  // ASCII letters change.
  if (ch >= 'a' && ch <= 'z' && ((held & modifier::shift) != 0) != ((press.bits & modifier::capsLock) != 0))
    return ch - 'a' + 'A';
  return ch;
}

}  // namespace

std::uint8_t locksOf(unsigned bits) {
  return static_cast<std::uint8_t>(((bits & modifier::capsLock) ? devices::shift_flag::capsLock : 0) |
                                   ((bits & modifier::numLock) ? devices::shift_flag::numLock : 0));
}

std::optional<KeyPress> kittyKeyPress(const CsiParams& p, std::uint8_t& locks) {
  const unsigned bits = modifierBits(p, 1);
  // Set before the release test, so that a release, which yields no press, still reports the
  // locks.
  locks = locksOf(bits);
  if (csiParam(p, 1, 1, 1) == kittyRelease) return std::nullopt;
  const long code = csiParam(p, 0, 0, 0);
  if (code == kittyCapsLock) locks ^= devices::shift_flag::capsLock;
  if (code == kittyNumLock) locks ^= devices::shift_flag::numLock;
  KeyPress press{code, csiParam(p, 0, 1), bits, {}};
  if (p.size() > 2)
    for (long cp : p[2])
      if (cp > 0) press.text.push_back(static_cast<char32_t>(cp));
  return press;
}

std::vector<devices::Key> pcKeysOf(const KeyPress& press) {
  const unsigned held = press.bits & heldModifiers;
  // Must come before the text: textKey refuses control characters, so Enter or Esc taken as text
  // would be lost.
  if (auto key = editingKey(press.code, held)) return {*key};
  // Tested before Alt, whose branch drops codes of 0x80 and up and would swallow Alt with a keypad
  // key. Text, when present, wins over navigation.
  if (press.code >= kittyFirstFunctional && press.code <= kittyLastFunctional)
    return press.text.empty() ? keysOf(keypadKey(press.code, held)) : textKeys(press.text);
  if (press.code < 0x20) return {};
  if (held & modifier::alt) {
    // Without this test the cast to char could cut a larger code down to an unrelated letter:
    // 0x161 would become 0x61, 'a'.
    if (press.code >= 0x80) return {};
    auto scan = altScanCode(static_cast<char>(press.code));
    return scan ? std::vector<devices::Key>{ext(*scan)} : std::vector<devices::Key>{};
  }
  // A Ctrl combination with no PC code yields no key, rather than its plain character.
  if (held & modifier::ctrl) return keysOf(ctrlKey(press.code));
  if (!press.text.empty()) return textKeys(press.text);
  return {textKey(typedChar(press))};
}

}  // namespace terminal
