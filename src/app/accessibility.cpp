// Tooltips and accessible names. The gate buttons show only images and the Arrow button only a
// glyph, so without these a screen reader has nothing to say about them and a mouse user has no
// hint of what they do. The texts are entries of the UI text table (English fallbacks in
// text/text_entries.h for language files that predate them).

#include <QKeySequence>

#include "app/commands.h"
#include "platform/button.h"
#include "platform/plain_text.h"

namespace lcs {

namespace {

// The names of the palette buttons, in slot order; the toolbar's are in the command table.
constexpr std::array<Text, kPaletteSlots> make_palette_names() {
  std::array<Text, kPaletteSlots> names{};
  for (const GateTraits& t : kGateTraits) names[index_of(t.palette_slot)] = t.tip;
  names[index_of(PaletteSlot::Line)] = Text::LineToolTip;
  names[index_of(PaletteSlot::Lamp)] = Text::LampTip;
  return names;
}
constexpr std::array<Text, kPaletteSlots> kPaletteNames = make_palette_names();

// The first key of a command, or none.
QKeySequence first_key(const Command& c) {
  const std::vector<QKeySequence> keys = key_sequences(c);
  return keys.empty() ? QKeySequence() : keys.front();
}

QString key_text(const QKeySequence& k) { return k.toString(QKeySequence::NativeText); }

void name_button(Button* b, const QString& name, const QKeySequence& shortcut = {},
                 const QString& more = {}) {
  if (!b) return;
  QString tip = name;
  if (!shortcut.isEmpty()) tip += QString(" (%1)").arg(key_text(shortcut));
  if (!more.isEmpty()) tip += "\n" + more;
  b->setToolTip(plain_tooltip(tip));
  b->setAccessibleName(name);
  b->setAccessibleDescription(tip);
}

}  // namespace

void set::name_buttons() {
  const std::array<Button*, kPaletteSlots> palette_buttons = palette();
  for (int i = 0; i < kPaletteSlots; ++i) name_button(palette_buttons[i], text(kPaletteNames[i]));

  for (const Command& c : kCommands) {
    if (!c.button) continue;
    QString more;
    if (c.tip_note)
      for (const Command& other : kCommands)
        if (other.handler == c.note_keys_of) {
          more = text(*c.tip_note).arg(key_text(first_key(other)));
          break;
        }
    name_button(this->*c.button->field, text(c.button->tip), first_key(c), more);
  }
}

}  // namespace lcs
