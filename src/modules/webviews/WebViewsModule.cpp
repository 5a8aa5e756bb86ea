// The web views module: the views that show real web pages.

#include "docframe/ViewModules.h"
#include "language/lookup/LookupView.h"
#include "research/plan/Tqw_planfrm.h"
#include "research/view/Tqw_researchfrm.h"

extern "C" Q_DECL_EXPORT const mirevo::WebViewsModule *mirevo_webviews_module()
{
    static const mirevo::WebViewsModule table = [] {
        mirevo::WebViewsModule t;
        t.makeLookupView = mirevo::MakeLookupView;
        t.makePlanView = mirevo::MakePlanView;
        t.makeResearchView = mirevo::MakeResearchView;
        return t;
    }();
    return &table;
}
