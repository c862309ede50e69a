/*
 * Paints the error list: a delegate draws each entry on its own background with a small coloured
 * icon of its message kind, choosing the text colour from focus and the warning flag.
 * decorateErrorList gives any list view this delegate together with read-only, single-selection
 * settings. TErrorListView applies the same settings to itself, reports clicks as row numbers and
 * scrolls newly added entries into view. kindIcon paints its four icons on first use and keeps
 * them in a static cache.
 */
#include "gui/editor/errorlistview.h"

#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace {
// Focused entry on silver with black text; the others on white, blue for a warning, red otherwise.
class ErrorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // A selected entry and a focused entry are both drawn as current.
        const bool current = o.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QColor back = current ? QColor(192, 192, 192) : QColor(Qt::white);
        const QColor text = current                                               ? QColor(Qt::black)
                            : index.data(checks::ErrorList::WarningRole).toBool() ? QColor(Qt::blue)
                                                                                  : QColor(Qt::red);
        p->save();
        p->fillRect(o.rect, back);
        // The 16-pixel icon sits 2 pixels from the left edge, centred vertically; the text starts
        // at 21, leaving 3 pixels after the icon (2 + 16 + 3).
        const QRect iconRect(o.rect.left() + 2, o.rect.top() + (o.rect.height() - 16) / 2, 16, 16);
        TErrorListView::kindIcon(index.data(checks::ErrorList::KindRole).toInt()).paint(p, iconRect);
        p->setPen(text);
        p->setFont(o.font);
        const QRect textRect = o.rect.adjusted(21, 0, -2, 0);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, o.text);
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // At least 18 pixels high, so the 16-pixel icon fits with a pixel to spare at each side;
        // 21 pixels wider to make room for the icon.
        s.setHeight(qMax(s.height(), 18));
        s.setWidth(s.width() + 21);
        return s;
    }
};
} // namespace

void decorateErrorList(QListView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setMouseTracking(true); // hot tracking
    view->setUniformItemSizes(true);
    view->setItemDelegate(new ErrorDelegate(view));
    view->setToolTip(
        QStringLiteral("Список ошибок заполнения. Щелкните на ошибку, чтобы увидеть место ее возникновения"));
}

TErrorListView::TErrorListView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("lErrors"));
    decorateErrorList(this);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit entryClicked(i.row());
    });
}

void TErrorListView::setErrorList(checks::ErrorList *list)
{
    fList = list;
    setModel(list);
    // A null list empties the view and makes no connection.
    if (!list)
        return;
    // A new entry is scrolled into view.
    connect(list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) { scrollTo(model()->index(last, 0)); });
}

QIcon TErrorListView::kindIcon(int kind)
{
    // Drawn here: a coloured tag with the letter of the place the message is about.
    static const struct {
        QColor colour;
        const char *letter;
    } kinds[] = {{QColor(0x2e, 0x7d, 0x32), "К"}, {QColor(0x15, 0x65, 0xc0), "П"}, {QColor(0x6a, 0x1b, 0x9a), "С"},
                 {QColor(0xc6, 0x28, 0x28), "Ц"}};
    static QIcon icons[4];
    // Kinds outside 1 to 4 get a null icon, which paints nothing.
    if (kind < 1 || kind > 4)
        return {};
    QIcon &icon = icons[kind - 1];
    // Each icon is drawn once; later calls return the cached copy.
    if (icon.isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(kinds[kind - 1].colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The letters are kept as UTF-8 bytes, so they are decoded with fromUtf8.
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(kinds[kind - 1].letter));
        p.end();
        icon = QIcon(pm);
    }
    return icon;
}
