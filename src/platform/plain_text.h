#pragma once
// Text from outside (a language file, a file name) shown where Qt would guess rich text.

#include <QString>
#include <QTextDocument>

namespace lcs {

// A tooltip that shows text as the characters it has. Qt takes a tooltip that looks like HTML
// ("<b>", "<font ...>", "<img ...>") as rich text, and has no setting to say otherwise; such a
// text is given as HTML that spells it out, and any other text is kept as it is.
inline QString plain_tooltip(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

}  // namespace lcs
