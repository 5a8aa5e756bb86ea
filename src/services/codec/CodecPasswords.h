#pragma once

namespace mirevo {

// The fixed passwords of the enciphered data files. They are part of the
// files' format (files made elsewhere open only under these), so they stay
// as they are; the files are obfuscated, not protected.

// tmlocales.str, the type-assist files (.ngrams, .words, .corr), div.swords.
inline constexpr char DataFilePassword[] = "Qzvyl";
// sendb.tmd, the script store.
inline constexpr char ScriptStorePassword[] = "pwoqbxaruem";

} // namespace mirevo
