#pragma once
// The style page's own resources: the default style page and its sample
// picture, under "qrc:/stylepage/". The style page's view reads nothing
// else (no document namespace, no network), whatever page a sheet file
// puts there.
#include "engine/view/ResourceProvider.h"

#include <QString>
#include <QUrl>

namespace mirevo {

class StylePageResources : public engine::ResourceProvider {
public:
    StylePageResources();
    Resource fetch(const QUrl &url) override;
};

// Address of the default style page.
QUrl DefaultStylePageUrl();

// The default style page: UTF-8, its "templatesheet" holding the layout's
// default rules (the ones a blank document starts with) and the samples'
// table rule.
QString DefaultStylePageHtml();
QString DefaultTemplateSheetRules();

} // namespace mirevo
