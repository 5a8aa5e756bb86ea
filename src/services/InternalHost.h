#pragma once

namespace mirevo {

// Host name of the internal document namespace ("http://mirevo.invalid/...").
inline constexpr const char *InternalHost = "mirevo.invalid";

} // namespace mirevo
