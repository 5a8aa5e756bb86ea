#pragma once
#include <QString>

namespace mirevo::engine {

class TextRange;

// What the range holds once its start has moved back by words word units,
// trimmed: the text a writer has just typed before the caret. For a
// collapsed range it reads only the caret's block (and the blocks before it
// that the words reach into), not the text of the whole scope, with the
// same answer as moving a copy of the range.
QString WordsBefore(const TextRange &range, int words);

} // namespace mirevo::engine
