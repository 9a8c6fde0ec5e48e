#include "platform/canvas_button.h"

#include <QHash>
#include <deque>
#include <vector>

#include "platform/button_face.h"
#include "platform/canvas_widget.h"

namespace lcs {

struct CanvasButton::Handlers {
  std::function<void()> command;
  std::function<void(CanvasButton*)> press;
};

namespace {

// The tables below belong to the program's one thread of widgets. They hold what the buttons of
// a run were given: a few colours, fonts and gate images, the lamp's glyph, a name pattern per
// kind and language. They are never emptied: a button may keep its place in them for the whole
// run, and what they hold is bounded by what the program gives its buttons, not by their number.
// Each lives as long as the process, not destroyed at its exit: its images and fonts must not be
// let go after the application object that they belong to.

struct Look {
  QString background, foreground;
  QFont font;
  QPixmap image;
};

// How one look becomes another, remembered per look: a circuit's buttons go through the same few
// changes (a line button made: its font size, its colours), and finding the result again is a
// short scan instead of a lookup of the whole look.
struct Change {
  enum Field : std::uint8_t { Background, Foreground, FontSize, Image } field;
  QString colour;
  int points = 0;
  qint64 image_key = 0;
  std::uint32_t to = 0;
};

struct LookKey {
  QString background, foreground;
  QFont font;
  qint64 image_key;
  bool operator==(const LookKey&) const = default;
};

size_t qHash(const LookKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.background, k.foreground, k.font, k.image_key);
}

class Looks {
 public:
  static Looks& get() {
    static auto* looks = new Looks;
    return *looks;
  }
  const Look& at(std::uint32_t i) const { return looks_[i]; }
  std::uint32_t find(const Look& look) {
    const LookKey key{look.background, look.foreground, look.font, look.image.cacheKey()};
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) return *it;
    const auto i = static_cast<std::uint32_t>(looks_.size());
    looks_.push_back(look);
    changes_.emplace_back();
    index_.insert(key, i);
    return i;
  }
  // The look `from` with one part changed, as `change` says (its `to` unused).
  std::uint32_t changed(std::uint32_t from, const Change& change) {
    for (const Change& c : changes_[from])
      if (c.field == change.field && c.points == change.points && c.image_key == change.image_key &&
          c.colour == change.colour)
        return c.to;
    Look look = looks_[from];
    switch (change.field) {
      case Change::Background:
        look.background = change.colour;
        break;
      case Change::Foreground:
        look.foreground = change.colour;
        break;
      case Change::FontSize:
        look.font = ButtonFace::sized_font(look.font, change.points);
        break;
      case Change::Image:
        break;  // the caller's image, below
    }
    return remember(from, change, look);
  }
  std::uint32_t with_image(std::uint32_t from, const QPixmap& image) {
    Change change{Change::Image, {}, 0, image.cacheKey(), 0};
    for (const Change& c : changes_[from])
      if (c.field == Change::Image && c.image_key == change.image_key) return c.to;
    Look look = looks_[from];
    look.image = image;
    return remember(from, change, look);
  }

 private:
  std::uint32_t remember(std::uint32_t from, Change change, const Look& look) {
    change.to = find(look);
    changes_[from].push_back(std::move(change));
    return changes_[from].back().to;
  }
  std::deque<Look> looks_;  // a deque: references handed out stay valid as it grows
  std::deque<std::vector<Change>> changes_;
  QHash<LookKey, std::uint32_t> index_;
};

// The look of a new button in this font: the face's defaults.
std::uint32_t default_look(const QFont& font) {
  static std::vector<std::pair<QFont, std::uint32_t>> known;
  for (const auto& [f, look] : known)
    if (f == font) return look;
  const std::uint32_t look =
      Looks::get().find({QStringLiteral("#d9d9d9"), QStringLiteral("#000000"), font, QPixmap()});
  if (known.size() < 16) known.emplace_back(font, look);
  return look;
}

// Labels that are not numbers, by their place; the first is the empty label.
class Texts {
 public:
  static Texts& get() {
    static auto* texts = new Texts;
    return *texts;
  }
  const QString& at(std::uint32_t i) const { return texts_[i]; }
  std::uint32_t find(const QString& text) {
    auto it = index_.constFind(text);
    if (it != index_.constEnd()) return *it;
    const auto i = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(text);
    index_.insert(text, i);
    return i;
  }

 private:
  Texts() { find(QString()); }
  std::deque<QString> texts_;
  QHash<QString, std::uint32_t> index_;
};

// A label that is a number exactly as QString::number writes it (no sign, no leading zero, in
// 31 bits), or -1.
std::int32_t number_of(const QString& label) {
  const qsizetype n = label.size();
  if (n == 0 || n > 9 || (n > 1 && label.front() == u'0')) return -1;
  std::int32_t value = 0;
  for (QChar c : label) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

struct Name {
  enum Form : std::uint8_t { Plain, AroundLabel, Pattern } form = Plain;
  QString before, after;
  bool operator==(const Name&) const = default;
};

size_t qHash(const Name& n, size_t seed = 0) {
  return qHashMulti(seed, static_cast<int>(n.form), n.before, n.after);
}

class Names {
 public:
  static Names& get() {
    static auto* names = new Names;
    return *names;
  }
  const Name& at(std::uint32_t i) const { return names_[i]; }
  std::uint32_t find(const Name& name) {
    // The buttons made together are mostly named alike.
    if (last_ < names_.size() && names_[last_] == name) return last_;
    auto it = index_.constFind(name);
    if (it == index_.constEnd()) {
      it = index_.insert(name, static_cast<std::uint32_t>(names_.size()));
      names_.push_back(name);
    }
    return last_ = *it;
  }

 private:
  Names() { find(Name()); }
  std::deque<Name> names_;
  QHash<Name, std::uint32_t> index_;
  std::uint32_t last_ = 0;
};

}  // namespace

CanvasButton::CanvasButton(const QFont& font, CanvasWidget* canvas)
    : canvas_(canvas), look_(default_look(font)) {}

CanvasButton::~CanvasButton() = default;

const QString& CanvasButton::background() const { return Looks::get().at(look_).background; }
const QString& CanvasButton::foreground() const { return Looks::get().at(look_).foreground; }
const QPixmap& CanvasButton::image() const { return Looks::get().at(look_).image; }
const QFont& CanvasButton::face_font() const { return Looks::get().at(look_).font; }

QString CanvasButton::label() const {
  return label_ >= 0 ? QString::number(label_)
                     : Texts::get().at(static_cast<std::uint32_t>(-1 - label_));
}

void CanvasButton::set_background(const QString& colour) {
  if (colour == background()) return;
  change_look(Looks::get().changed(look_, {Change::Background, colour}));
}

void CanvasButton::set_foreground(const QString& colour) {
  if (colour == foreground()) return;
  change_look(Looks::get().changed(look_, {Change::Foreground, colour}));
}

void CanvasButton::set_font_size(int points) {
  change_look(Looks::get().changed(look_, {Change::FontSize, {}, points}));
  resize_to_content();
}

void CanvasButton::set_label(const QString& text) {
  const std::int32_t number = number_of(text);
  label_ = number >= 0 ? number : -1 - static_cast<std::int32_t>(Texts::get().find(text));
  if (image().isNull()) {
    resize_to_content();
    face_changed();
  }
}

void CanvasButton::set_image(const QPixmap& pixmap) {
  look_ = Looks::get().with_image(look_, pixmap);
  // Exactly the image's size: a gate image's pins must land on the terminals of the lines drawn
  // beneath it.
  resize(pixmap.size());
  face_changed();
}

void CanvasButton::change_look(std::uint32_t look) {
  if (look == look_) return;
  look_ = look;
  face_changed();
}

void CanvasButton::resize_to_content() {
  const Look& look = Looks::get().at(look_);
  if (!look.image.isNull()) return;
  resize(ButtonFace::content_size(look.font, label(), 0));
}

void CanvasButton::paint_face(QPainter& p, const QRect& r) const {
  const Look& look = Looks::get().at(look_);
  ButtonFace::paint_face(p, r, down_, look.background, look.foreground, look.font, look.image,
                         label());
}

void CanvasButton::set_name(const QString& name) {
  name_ = Names::get().find({Name::Plain, name, {}});
}

void CanvasButton::set_name_around_label(const QString& before, const QString& after) {
  name_ = Names::get().find({Name::AroundLabel, before, after});
}

void CanvasButton::set_name_from_pattern(const QString& pattern) {
  name_ = Names::get().find({Name::Pattern, pattern, {}});
}

QString CanvasButton::name() const {
  const Name& n = Names::get().at(name_);
  switch (n.form) {
    case Name::AroundLabel:
      return n.before + label() + n.after;
    case Name::Pattern:
      return label_ >= 0 ? n.before.arg(label_) : n.before.arg(label());
    case Name::Plain:
      break;
  }
  return n.before;
}

void CanvasButton::set_command(std::function<void()> f) {
  if (!handlers_) handlers_ = std::make_unique<Handlers>();
  handlers_->command = std::move(f);
}

void CanvasButton::set_press_handler(std::function<void(CanvasButton*)> f) {
  if (!handlers_) handlers_ = std::make_unique<Handlers>();
  handlers_->press = std::move(f);
}

void CanvasButton::invoke() {
  CanvasWidget::Handling handling(canvas_);
  if (handlers_ && handlers_->command) {
    handlers_->command();
  } else if (!handlers_ && canvas_ && canvas_->on_button_click) {
    // A copy: the handler may replace the canvas's.
    const auto click = canvas_->on_button_click;
    click(*this);
  }
}

void CanvasButton::invoke_press() {
  CanvasWidget::Handling handling(canvas_);
  if (handlers_ && handlers_->press) {
    handlers_->press(this);
  } else if (!handlers_ && canvas_ && canvas_->on_button_press) {
    const auto press = canvas_->on_button_press;
    press(*this);
  }
}

void CanvasButton::face_changed() {
  if (!canvas_) return;
  canvas_->button_dirty(geometry_);
  canvas_->button_face_changed(*this);
}

void CanvasButton::resize(QSize size) {
  if (size == geometry_.size()) return;
  if (canvas_) canvas_->button_dirty(geometry_);
  geometry_.setSize(size);
  face_changed();
}

void CanvasButton::move_to(QPoint top_left) {
  if (top_left == geometry_.topLeft()) return;
  if (canvas_) canvas_->button_dirty(geometry_);
  geometry_.moveTopLeft(top_left);
  face_changed();
}

void CanvasButton::place_centre(int x, int y) { move_to({x - width() / 2, y - height() / 2}); }

void CanvasButton::place_top_left(int x, int y) { move_to({x, y}); }

void CanvasButton::set_down(bool down) {
  if (down == down_) return;
  down_ = down;
  face_changed();
}

}  // namespace lcs
