#pragma once
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace mirevo {

class TQWDocFrm;

// Base of the views the frame makes on the first visit of the Plan and
// Research pages. The frame owns the view, parents it to the page and
// lays it over the whole page. While the page is on view the compose view
// sits in ContentPanel().
class DocPageView : public QWidget {
    Q_OBJECT
public:
    explicit DocPageView(QWidget *parent = nullptr);
    ~DocPageView() override;

    // Set by the frame before InitView.
    QPointer<TQWDocFrm> DocFrame;
    bool IsRtl = false;
    QString DocLangCode;
    QDateTime OpenTime;

    // First set-up after the fields above are given (on screens at most
    // 1280 pixels wide the view sizes its side panels to a sixth of it).
    virtual void InitView() {}
    // Where the compose view goes while the page is on view.
    virtual QWidget *ContentPanel() = 0;
    // Where the frame puts a Headings pane when it is empty; nullptr for none.
    virtual QWidget *HeadingPanel() { return nullptr; }
    // The compose view has just come in: refresh the outline.
    virtual void RefreshView() {}
    // Another page came on view (the Research view stops its timer).
    virtual void PageLeft() {}
};

} // namespace mirevo
