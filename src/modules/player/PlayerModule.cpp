// The player module: the Research view's transcription player tab.

#include "docframe/ViewModules.h"
#include "research/player/TranscriptionPlayerTab.h"

namespace {

// Gives null for any widget that is not a TranscriptionPlayerTab, so the hooks below do nothing
// for other tabs.
mirevo::TranscriptionPlayerTab *playerTab(QWidget *tab) { return qobject_cast<mirevo::TranscriptionPlayerTab *>(tab); }

} // namespace

extern "C" Q_DECL_EXPORT const mirevo::PlayerModule *mirevo_player_module()
{
    // Built once, on the first call, through static initialisation; every later call returns the
    // same table's address.
    static const mirevo::PlayerModule table = [] {
        mirevo::PlayerModule t;
        t.makePlayerTab = [](mirevo::TQWDocFrm &frame, QWidget *parent) -> QWidget * {
            return new mirevo::TranscriptionPlayerTab(&frame, parent);
        };
        t.playerPageShown = [](QWidget *tab) {
            if (auto *player = playerTab(tab))
                player->PageShown();
        };
        t.playerPageLeft = [](QWidget *tab) {
            if (auto *player = playerTab(tab))
                player->PageLeft();
        };
        t.freeAudioPlayer = [](QWidget *tab) {
            if (auto *player = playerTab(tab))
                player->FreeAudioPlayer();
        };
        return t;
    }();
    // The table lives until the process ends, so callers may keep the pointer.
    return &table;
}
