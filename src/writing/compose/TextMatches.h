#pragma once
// Finding a text in a document's flat text (engine::TextFlow::text()) the
// way a text range's findText matches it: without regard to case, line
// breaks written "\r\n", and with whole words only a match that neither
// starts nor ends inside a word.
#include <QList>
#include <QString>

namespace mirevo {

struct TextMatch {
    int start = 0;
    int end = 0;
    bool operator==(const TextMatch &) const = default;
};

// The first match starting at or after `from` and ending at or before `to`;
// start -1 when there is none.
TextMatch FindFirstMatch(const QString &hay, const QString &needle, bool wholeWords, int from, int to);

// Every match in [from, to], each search going on after the match before.
// With a replacement, the matches are those a replace-all finds: the text
// before a match that directly follows another is the replacement's, not
// the matched text's, for the whole-word test.
QList<TextMatch> FindAllMatches(const QString &hay, const QString &needle, bool wholeWords, int from, int to,
                                const QString *replacement = nullptr);

} // namespace mirevo
