// Drawing lines and branches: right press, drag with the rubber band, release.

#include <cstdlib>

#include "app/set.h"
#include "app/undo.h"
#include "circuit/colours.h"
#include "circuit/editing.h"
#include "circuit/line_geometry.h"
#include "platform/canvas_widget.h"
#include "platform/dialogs.h"

namespace lcs {

void set::line_seisaku(int px, int py) {
  if (!is_highlighted(butg)) return;
  if (model.canN != 0) return;
  // A branch or a new line is one step, from before the question.
  UndoStep step(*this);

  // A press on a line offers a branch from the point pressed; only the first line hit is offered.
  if (auto hit = first_line_hit(model, px, py)) {
    const int e = hit->line;
    paint_line(e, kHighlight);
    const bool yes =
        dialogs().ask_yes_no(text(Text::Confirm), text(Text::LinePrefix) + QString::number(e) +
                                                      text(Text::BranchSuffix));
    paint_line(e, kLineIdle);
    if (yes) {
      const Segment& s = hit->segment;
      // Onto the segment: keep the coordinate along it, take the other from the segment.
      if (s.x1 == s.x2)
        line_set1(e, s.x1, py);
      else
        line_set1(e, px, s.y1);
    }
  }
  if (model.canN != 0) return;

  // A new input line on the rail at the height of the press, whatever its x.
  model.line_N2 = 0;
  const int k = ++model.line_N;
  ButtonHandle h = make_line_button(k, py - 2);
  model.line_B.push_back(LineButtonRecord{h, k, kLineButtonX, py - 2});
  model.line_z.push_back(0);
  model.line.emplace_back();
  open_end_at(model, kInputRailX, py);
}

void set::line_set1(int e, int x, int y) {
  model.line_N2 = model.line_N;
  model.line_N = e;
  open_end_at(model, x, y);
}

void set::can1_clicknow(int px, int py) {
  if (model.canN == 0) return;
  model.kaku = 0;
  if (!is_highlighted(butg)) return;
  if (!model.line_x || !model.line_y) return;

  // The first motion after a committed segment turns it from rubber-band green to line colour.
  if (model.line_x == model.nowx && model.line_y == model.nowy)
    canvas(CanvasRedraw::RubberBandAndLines);
  if (model.nowx) canvas(CanvasRedraw::RubberBand);

  const int lx = *model.line_x, ly = *model.line_y;
  const int dx = std::abs(px - lx), dy = std::abs(py - ly);
  if (dx == dy) return;  // on a diagonal: no preview, the far end keeps its value
  const int fx = dx > dy ? px : lx;
  const int fy = dx > dy ? ly : py;
  model.canid = can1->store().add(lx, ly, fx, fy, kRubberBand.toStdString(), true);
  model.nowx = fx;
  model.nowy = fy;
}

void set::can1_clickend(int, int) {
  // A committed segment is one step with the drag that drew it, from the press.
  UndoStep step(*this, UndoStep::kGesture);
  if (model.canN == 0 || !model.nowx || !model.nowy || !is_highlighted(butg)) return;
  if (model.kaku != 0) return;  // no drag since the line was opened or continued
  if (!model.line_x || !model.line_y) return;
  // The far end may be left over from an earlier drag or connection (a drag that only ran along
  // diagonals, or one made with another tool). Only a segment that stays horizontal or vertical
  // is added; any other far end adds nothing and the open end stays put.
  if (*model.nowx != *model.line_x && *model.nowy != *model.line_y) return;
  Line* l = open_line(model);
  if (!l) return;
  l->insert(l->end(), {*model.line_x, *model.line_y, *model.nowx, *model.nowy});
  model.line_x = model.nowx;
  model.line_y = model.nowy;
  step.force();
}

ButtonHandle set::make_line_button(int label, int centre_y) {
  const ButtonHandle h = add_button();
  CanvasButton* b = button(h);
  b->set_font_size(7);
  b->set_label(QString::number(label));
  b->set_background(kLineButtonOff);
  b->set_foreground(kLineButtonText);
  b->place_centre(kLineButtonX, centre_y);
  b->set_tag(kLineButtonTag, label);
  // The entry's text around its one number, split once per language and shared; an entry with
  // another form is filled in as it stands.
  static QString pattern, before, after;
  static bool split = false;
  const QString entry = text(Text::InputLineName);
  if (entry != pattern || pattern.isNull()) {
    pattern = entry;
    const qsizetype at = entry.indexOf(QLatin1String("%1"));
    split = at >= 0 && entry.count(QLatin1Char('%')) == 1 &&
            (at + 2 == entry.size() || !entry.at(at + 2).isDigit());
    before = split ? entry.left(at) : QString();
    after = split ? entry.mid(at + 2) : QString();
  }
  if (split)
    b->set_name_around_label(before, after);
  else
    b->set_name_from_pattern(entry);
  return h;
}

}  // namespace lcs
