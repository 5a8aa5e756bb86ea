#include "docframe/DocPageView.h"

#include "docframe/TQWDocFrm.h"

namespace mirevo {

// Only the constructor and destructor live here; the hooks keep their inline defaults.
DocPageView::DocPageView(QWidget *parent) : QWidget(parent) {}

DocPageView::~DocPageView() = default;

} // namespace mirevo
