/*
 * Implements the manual's own viewer: a contents tree and a text browser side by side, with back,
 * forward, contents and open-in-browser buttons above them. The browser reads local HTML through
 * browsableManual, which rewrites markup the text browser cannot lay out. showManual keeps a
 * single window and parents it to whatever the user works in. showAt loads the page and rebuilds
 * the tree from the file's headings when the file changes. The browser's sourceChanged signal
 * keeps the tree's selection in step with the page.
 */
#include "gui/help/helpwindow.h"

#include "gui/common/qtui.h"
#include "gui/common/windowmemory.h"
#include "gui/help/manual.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Keys under which WindowMemory keeps the window size and the splitter position.
const QString kSizeKey = QStringLiteral("help");
const QString kSplitKey = QStringLiteral("help-split");

// The widest picture the help window shows at its own size; wider ones are scaled down to it.
constexpr int kPictureWidth = 640;

// The manual as the text browser can lay it out: it knows no <figure>, which would put each picture
// inline into the paragraph before it, and no max-width, so a wide screenshot is given a width.
QString browsableManual(const QString &html, const QUrl &base)
{
    QString out = html;
    out.replace(QStringLiteral("<figure>"), QStringLiteral("<div style=\"margin: 12px 0px;\">"));
    out.replace(QStringLiteral("</figure>"), QStringLiteral("</div>"));
    out.replace(QStringLiteral("<figcaption>"), QStringLiteral("<p style=\"color: #556;\">"));
    out.replace(QStringLiteral("</figcaption>"), QStringLiteral("</p>"));
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    QString result;
    qsizetype from = 0;
    // Copies the text up to just after each src attribute's closing quote, then appends width and
    // height there when the picture is too wide. For example, a 1280×720 screenshot gets width 640
    // and height 720·640/1280 = 360, which keeps its proportions.
    for (auto it = img.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(out).mid(from, m.capturedEnd() - from);
        from = m.capturedEnd();
        // The size is read from disk, with src resolved against the manual's URL. An unreadable
        // picture gives an invalid size, whose width is not above the limit, so its tag stays as
        // it is.
        const QSize size = QImageReader(base.resolved(QUrl(m.captured(1))).toLocalFile()).size();
        if (size.width() > kPictureWidth)
            result += QStringLiteral(" width=\"%1\" height=\"%2\"")
                          .arg(kPictureWidth)
                          .arg(size.height() * kPictureWidth / size.width());
    }
    result += QStringView(out).mid(from);
    return result;
}

// A text browser that reads the manual in the form it can lay out.
class ManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Only local .html pages are rewritten. Pictures, other schemes and a page that fails to
        // open fall back to the base loader.
        if (type == QTextDocument::HtmlResource && name.isLocalFile() &&
            name.toLocalFile().endsWith(QLatin1String(".html"))) {
            QFile f(name.toLocalFile());
            if (f.open(QIODevice::ReadOnly))
                return browsableManual(QString::fromUtf8(f.readAll()), name.adjusted(QUrl::RemoveFragment));
        }
        return QTextBrowser::loadResource(type, name);
    }
};

QToolButton *toolButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}
} // namespace

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // THelpKey compares against this object name to leave F1 alone while the help window has the
    // keyboard.
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(QStringLiteral("Сомрат — руководство пользователя"));
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    fBack = toolButton(this, QStyle::SP_ArrowBack, QStringLiteral("Назад"), QStringLiteral("Назад (Alt+Влево)"));
    fForward =
        toolButton(this, QStyle::SP_ArrowForward, QStringLiteral("Вперед"), QStringLiteral("Вперед (Alt+Вправо)"));
    fHome =
        toolButton(this, QStyle::SP_DirHomeIcon, QStringLiteral("Оглавление"), QStringLiteral("К началу руководства"));
    fBack->setShortcut(QKeySequence::Back);
    fForward->setShortcut(QKeySequence::Forward);
    fBrowserButton = toolButton(this, QStyle::SP_DesktopIcon, QStringLiteral("В браузере"),
                                QStringLiteral("Открыть это место руководства в программе просмотра веб-страниц"));
    fBrowserButton->setObjectName(QStringLiteral("bOpenInBrowser"));
    for (QToolButton *b : {fBack, fForward, fHome})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(fBrowserButton);
    root->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    fContents = new QTreeWidget(split);
    fContents->setObjectName(QStringLiteral("helpContents"));
    fContents->setHeaderHidden(true);
    fContents->setColumnCount(1);
    fBrowser = new ManualBrowser(split);
    fBrowser->setObjectName(QStringLiteral("helpBrowser"));
    fBrowser->setOpenExternalLinks(true);
    split->addWidget(fContents);
    split->addWidget(fBrowser);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // These sizes are set before restoreSplitter, so whatever it restores takes the last word.
    // Every drag of the splitter stores the new position.
    split->setSizes({300, 740});
    WindowMemory::restoreSplitter(split, kSplitKey);
    connect(split, &QSplitter::splitterMoved, this, [split] { WindowMemory::rememberSplitter(split, kSplitKey); });
    root->addWidget(split, 1);

    // Both buttons start disabled. The browser's backwardAvailable and forwardAvailable signals
    // switch them as the history changes.
    fBack->setEnabled(false);
    fForward->setEnabled(false);
    connect(fBack, &QToolButton::clicked, fBrowser, &QTextBrowser::backward);
    connect(fForward, &QToolButton::clicked, fBrowser, &QTextBrowser::forward);
    connect(fHome, &QToolButton::clicked, this, [this] { showAt(fFile, QString()); });
    // The fallback for messages when setUi has given no other Ui. The browser button chooses
    // between the two at click time.
    fUi = std::make_unique<QtUi>(this);
    connect(fBrowserButton, &QToolButton::clicked, this,
            [this] { openManualInBrowser(fOtherUi ? *fOtherUi : *fUi, fBrowser->source().fragment()); });
    connect(fBrowser, &QTextBrowser::backwardAvailable, fBack, &QToolButton::setEnabled);
    connect(fBrowser, &QTextBrowser::forwardAvailable, fForward, &QToolButton::setEnabled);
    connect(fBrowser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { selectContentsEntry(url.fragment()); });
    // Keyboard activation and a single click both jump to the heading's anchor, which fillContents
    // stored in the item's user role.
    connect(fContents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item)
            showAt(fFile, item->data(0, Qt::UserRole).toString());
    });
    connect(fContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            showAt(fFile, item->data(0, Qt::UserRole).toString());
    });
    resize(1040, 700);
    WindowMemory::restoreSize(this, kSizeKey);
}

THelpWindow::~THelpWindow() = default;

THelpWindow *THelpWindow::showManual(const QString &manualFile, const QString &anchor)
{
    // A guarded pointer: it turns null when the window is destroyed, for instance along with its
    // parent, and a new window is then built.
    static QPointer<THelpWindow> window;
    // A modal dialog keeps the keyboard and mouse from every window but its own: the help window
    // goes over the window the user is in.
    QWidget *owner = QApplication::activeModalWidget();
    // When no modal dialog is open, an existing window stays with its current parent instead of
    // following whichever window is active.
    if (!owner && window)
        owner = window->parentWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // Keeps the help window from becoming its own owner when it is itself the active window.
    if (owner && owner->window() == window)
        owner = window->parentWidget();
    if (!window)
        window = new THelpWindow(owner);
    else if (window->parentWidget() != owner)
        window->setParent(owner, Qt::Window);
    // Closing only hides the window, so its history and contents survive until the next call.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->showAt(manualFile, anchor);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void THelpWindow::showAt(const QString &manualFile, const QString &anchor)
{
    // The tree is rebuilt only when another file is shown.
    if (manualFile != fFile) {
        fFile = manualFile;
        fillContents(manualFile);
    }
    QUrl url = QUrl::fromLocalFile(manualFile);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // On the same page with an anchor, scrolls in place. Otherwise loads the URL, which brings
    // back the top when the anchor is empty.
    if (fBrowser->source() == url && !anchor.isEmpty())
        fBrowser->scrollToAnchor(anchor);
    else
        fBrowser->setSource(url);
}

void THelpWindow::fillContents(const QString &manualFile)
{
    fContents->clear();
    QFile f(manualFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString html = QString::fromUtf8(f.readAll());
    // Captures the level, id and inner HTML of each h1–h3 that has an id. The backreference makes
    // the closing tag match the opening level, and dot-all lets a title span lines.
    static const QRegularExpression heading(QStringLiteral("<h([1-3])\\s+id=\"([^\"]+)\"[^>]*>(.*?)</h\\1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // A heading's link back to the top is no part of its title.
    static const QRegularExpression topLink(QStringLiteral("<a class=\"top\"[^>]*>.*?</a>"));
    QTreeWidgetItem *parents[4] = {};
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int level = m.captured(1).toInt();
        QString title = m.captured(3);
        title.remove(topLink);
        title = QTextDocumentFragment::fromHtml(title).toPlainText().simplified();
        QTreeWidgetItem *parent = nullptr;
        // Only h2 items take children. An h3 goes under the latest h2 still open, while h1 and h2
        // are always top-level. For example, h2 A, h3 B, h1 C, h3 D puts B under A and D at the
        // top, because C cleared the deeper slots.
        for (int l = level - 1; l >= 2 && !parent; --l)
            parent = parents[l];
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(fContents);
        item->setText(0, title);
        item->setData(0, Qt::UserRole, m.captured(2));
        item->setToolTip(0, title);
        parents[level] = item;
        for (int l = level + 1; l <= 3; ++l)
            parents[l] = nullptr;
    }
    fContents->expandAll();
}

void THelpWindow::selectContentsEntry(const QString &anchor)
{
    const QString target = anchor.isEmpty() ? QStringLiteral("top") : anchor;
    for (QTreeWidgetItemIterator it(fContents); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == target) {
            // Moving the selection here raises none of the tree's signals.
            const QSignalBlocker block(fContents);
            fContents->setCurrentItem(*it);
            fContents->scrollToItem(*it);
            return;
        }
    }
}

void THelpWindow::hideEvent(QHideEvent *e)
{
    // Stored on every hide, which includes closing, since the window is kept.
    WindowMemory::rememberSize(this, kSizeKey);
    QWidget::hideEvent(e);
}
