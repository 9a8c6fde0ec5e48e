// Tooltips, accessible names and states. The gate buttons show only images and the Arrow button
// only a glyph, so without these a screen reader has nothing to say about them and a mouse user
// has no hint of what they do; the mode is shown only by colours, and a lamp's light and an
// input's value only by colours, which a screen reader cannot see. The texts are entries of the
// UI text table (English fallbacks in text/text_entries.h for language files that predate them).

#include <QKeySequence>
#include <QWidget>
#include <algorithm>

#include "app/commands.h"
#include "circuit/colours.h"
#include "platform/button.h"
#include "platform/canvas_widget.h"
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

  // The mode buttons and the tools are on while lit.
  const auto lit = [](const Button& b) { return is_highlighted(&b); };
  for (Button* b : {but3, but4, but5, but6})
    if (b) b->set_checked_rule(lit);
  for (Button* b : palette_buttons)
    if (b) b->set_checked_rule(lit);

  if (can1) {
    can1->setAccessibleName(text(Text::CanvasName));
    can1->name_of_button = [this](const CanvasButton& b) { return canvas_button_name(b); };
    can1->description_of_button = [this](const CanvasButton& b) {
      return canvas_button_description(b);
    };
    can1->checked_of_button = [this](const CanvasButton& b) { return canvas_button_checked(b); };
  }

  // Tab goes as a reader reads: the toolbar left to right, the palette top to bottom (while it
  // is shown: app/modes.cpp), then the canvas's buttons.
  std::vector<QWidget*> order;
  for (const Command& c : kCommands)
    if (c.button && this->*c.button->field) order.push_back(this->*c.button->field);
  for (Button* b : palette_buttons)
    if (b) order.push_back(b);
  if (can1) order.push_back(can1);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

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

QString set::canvas_button_name(const CanvasButton& b) const {
  const int kind = b.tag_kind(), n = b.tag_index();
  if (kind >= 0 && kind < kGateKinds) {
    QString name = b.name();
    const GateList& list = model.gates(kAllGateKinds[kind]);
    if (n < 0 || static_cast<size_t>(n) >= list.size()) return name;
    const GateRecord& g = list[n];
    if (g.in1 != 0 && g.in2 != 0)
      name += text(Text::GateInputsPart).arg(std::min(g.in1, g.in2)).arg(std::max(g.in1, g.in2));
    else if (g.in1 != 0 || g.in2 != 0)
      name += text(Text::GateInputPart).arg(g.in1 != 0 ? g.in1 : g.in2);
    if (g.out != 0) name += text(Text::GateOutputPart).arg(g.out);
    return name;
  }
  if (kind == kLampButtonTag) {
    QString name = text(Text::LampTip) + QLatin1Char(' ') + QString::number(n);
    if (n >= 0 && static_cast<size_t>(n) < model.butH.size() && model.butH[n].line != 0)
      name += text(Text::LampLinePart).arg(model.butH[n].line);
    return name;
  }
  return b.name();
}

QString set::canvas_button_description(const CanvasButton& b) const {
  if (b.tag_kind() != kLampButtonTag) return {};
  return text(b.background() == kLampLit ? Text::LampLit : Text::LampUnlit);
}

std::optional<bool> set::canvas_button_checked(const CanvasButton& b) const {
  if (b.tag_kind() == kLampButtonTag) return b.background() == kLampLit;
  if (b.tag_kind() == kLineButtonTag) return b.background() == kLineButtonOn;
  return std::nullopt;
}

}  // namespace lcs
