#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace mirevo {

namespace engine {
class StyleSheet;
}

class MendeleyLink;
class TQWDocFrm;

// The bar under the Mendeley tab's browser that ties the document to the
// reference manager through its link library (MendeleyLink): Start Link
// fills the citation styles, Insert Citation asks the reference manager's
// citation editor for a reference and puts it at the compose caret,
// Insert Bibliography puts the formatted bibliography of all the
// document's citations there. Without the library the bar's three citation
// controls stay disabled.
class MendeleyBar : public QWidget {
    Q_OBJECT
public:
    explicit MendeleyBar(QWidget *parent = nullptr);

    // The frame whose compose document gets the citations, the document's
    // direction, and the link used (the program's one by default).
    void SetFrame(TQWDocFrm *frame, bool rtl);
    void SetLink(MendeleyLink *link) { m_link = link; }

    // ---- handlers ----
    void mstartbtnClick();
    void mcontrolTimer();
    void minscitbtnClick();
    void minsbibbtnClick();

    // Tells the link the document's citations, in document order, in the
    // chosen style; their number.
    int CollectCitationFieldCodes();
    // The layout's "masterlayoutsheet"; null when the layout has none.
    engine::StyleSheet *FetchLayoutStyleSheet() const;

    QPushButton *mstartbtn = nullptr;
    QPushButton *minscitbtn = nullptr;
    QPushButton *minsbibbtn = nullptr;
    QLabel *stylelabel = nullptr;
    QComboBox *mstylescmb = nullptr;
    QTimer *mcontrol = nullptr;
    // Style identifiers, line i for item i of mstylescmb.
    QStringList StyleIds;

signals:
    // A line for the view's message list.
    void message(const QString &text);

private:
    QByteArray chosenStyle() const;
    void paste(const QString &html, const QString &caption);

    QPointer<TQWDocFrm> m_frame;
    bool m_rtl = false;
    MendeleyLink *m_link = nullptr;
};

} // namespace mirevo
