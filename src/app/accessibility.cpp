// Tooltips and accessible names. The gate buttons show only images and the Arrow button only a
// glyph, so without these a screen reader has nothing to say about them and a mouse user has no
// hint of what they do. The texts are entries of the UI text table (English fallbacks in
// text/text_entries.h for language files that predate them).

#include <QKeySequence>

#include "app/set.h"

namespace lcs {

namespace {

// The names of the palette buttons, in slot order, and of the toolbar buttons but1..but8.
constexpr std::array<Text, kPaletteSlots> make_palette_names() {
  std::array<Text, kPaletteSlots> names{};
  for (const GateTraits& t : kGateTraits) names[index_of(t.palette_slot)] = t.tip;
  names[index_of(PaletteSlot::Line)] = Text::LineToolTip;
  names[index_of(PaletteSlot::Lamp)] = Text::LampTip;
  return names;
}
constexpr std::array<Text, kPaletteSlots> kPaletteNames = make_palette_names();
constexpr std::array<Text, 8> kToolbarNames = {Text::SaveTip,     Text::OpenTip,  Text::CreateTip,
                                               Text::EraseTip,    Text::ArrowTip, Text::RunTip,
                                               Text::LanguageTip, Text::WebTip};

QString key_text(const QKeySequence& k) { return k.toString(QKeySequence::NativeText); }

void name_button(Button* b, const QString& name, const QKeySequence& shortcut = {},
                 const QString& more = {}) {
  if (!b) return;
  QString tip = name;
  if (!shortcut.isEmpty()) tip += QString(" (%1)").arg(key_text(shortcut));
  if (!more.isEmpty()) tip += "\n" + more;
  b->setToolTip(tip);
  b->setAccessibleName(name);
  b->setAccessibleDescription(tip);
}

}  // namespace

void set::name_buttons() {
  const std::array<Button*, kPaletteSlots> palette_buttons = palette();
  for (int i = 0; i < kPaletteSlots; ++i) name_button(palette_buttons[i], text(kPaletteNames[i]));

  const std::array<Button*, 8> toolbar = {but1_button, but2, but3, but4, but5, but6, but7, but8};
  for (int i = 0; i < 8; ++i) {
    QKeySequence shortcut;
    QString more;
    // The button always asks, as Ctrl+Shift+S does; Ctrl+S asks only until there is a file.
    if (toolbar[i] == but1_button) {
      shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
      more = text(Text::SaveAgainTip).arg(key_text(QKeySequence(Qt::CTRL | Qt::Key_S)));
    }
    if (toolbar[i] == but2) shortcut = QKeySequence(Qt::CTRL | Qt::Key_O);
    name_button(toolbar[i], text(kToolbarNames[i]), shortcut, more);
  }
}

}  // namespace lcs
