/*
 * ListModel keeps every row as a list of text cells padded or cut to the column count, and
 * ListView is a table view bound to one such model that forwards its row and cell calls to it.
 * Each change to the rows is announced to Qt through a model reset, a row insert or remove, or
 * dataChanged, so the view redraws what changed. Selection is one whole row at a time, and the
 * view reports changes of the current index as a plain row number, -1 for none. Columns should be
 * set through ListView::SetColumns, which also applies widths, hidden columns and the stretch of
 * the last section. While there are no rows, paintEvent draws the empty text over the viewport.
 */
#include "runtime/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>

namespace runtime {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A reset is used rather than a column signal because every existing row is normalised again to
// the new count: rows of three cells under two new columns lose their third cell, and under four
// they gain an empty one.
void ListModel::SetColumns(const std::vector<ListColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    for (auto& row : rows_) row = Normalised(row);
    endResetModel();
}

// Takes the list by value so the copy can be padded or cut; the result always has exactly
// columns_.size() cells, e.g. {"a"} with three columns becomes {"a", "", ""} and {"a", "b", "c"}
// with two becomes {"a", "b"}. This is what lets data, Cell and SetCell index a row by any valid
// column.
QStringList ListModel::Normalised(QStringList cells) const {
    const int count = static_cast<int>(columns_.size());
    while (cells.size() < count) cells.append(QString());
    if (cells.size() > count) cells = cells.mid(0, count);
    return cells;
}

// A flat table: a valid parent asks for children, of which there are none.
int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // Out-of-range indexes give an empty QVariant rather than reaching rows_.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return rows_[index.row()][index.column()];
    // Cells are centred vertically and placed right or left by their column's alignRight; the
    // header uses the same rule.
    if (role == Qt::TextAlignmentRole) {
        const bool right = columns_[index.column()].alignRight;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (columns_[section].alignRight ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

// All rows arrive in one insert notification however many there are, and the return is the index
// of the first new row, which is the old row count even when nothing is added: with 5 rows, adding
// 3 announces rows 5 to 7 and returns 5.
int ListModel::AddRows(const std::vector<QStringList>& rows) {
    const int first = rowCount();
    if (rows.empty()) return first;
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (const auto& row : rows) rows_.push_back(Normalised(row));
    endInsertRows();
    return first;
}

void ListModel::InsertRow(int row, const QStringList& cells) {
    // A row out of range is clamped, not refused: -3 inserts at the top, and 99 in a 4-row list
    // appends as row 4.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Normalised(cells));
    endInsertRows();
}

bool ListModel::RemoveRow(int row) {
    // A row that does not exist leaves the model untouched and gives false.
    if (row < 0 || row >= rowCount()) return false;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

// Only the rows go; the columns stay.
void ListModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QString ListModel::Cell(int row, int column) const {
    // An out-of-range cell reads as an empty text, the same as an empty cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return rows_[row][column];
}

bool ListModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    rows_[row][column] = text;
    const QModelIndex at = index(row, column);
    // Only this one cell is reported changed, so the view repaints it alone.
    emit dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

// The model is a Qt child of the view and goes with it.
ListView::ListView(QWidget* parent) : QTableView(parent), model_(new ListModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(26);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Relays the selection model's current-row change as a row number; a cleared current index, as
    // SetCurrentRow makes for a missing row, gives -1.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
}

// A width of 0 hides a column and a positive width sets it; the last section stretches only when
// the last column has a positive width: widths {100, 200} stretch column 1, widths {100, 0} leave
// last at 0 and stretch nothing.
void ListView::SetColumns(const std::vector<ListColumn>& columns) {
    model_->SetColumns(columns);
    int last = -1;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        setColumnHidden(c, columns[c].width == 0);
        if (columns[c].width > 0) {
            setColumnWidth(c, columns[c].width);
            last = c;
        }
    }
    horizontalHeader()->setStretchLastSection(last >= 0 && last == static_cast<int>(columns.size()) - 1);
}

int ListView::AddRow(const QStringList& cells) { return model_->AddRows({cells}); }

int ListView::AddRows(const std::vector<QStringList>& rows) { return model_->AddRows(rows); }

void ListView::InsertRow(int row, const QStringList& cells) { model_->InsertRow(row, cells); }
bool ListView::RemoveRow(int row) { return model_->RemoveRow(row); }
void ListView::Clear() { model_->Clear(); }
int ListView::RowCount() const { return model_->rowCount(); }
int ListView::ColumnCount() const { return model_->columnCount(); }
QString ListView::Cell(int row, int column) const { return model_->Cell(row, column); }
bool ListView::SetCell(int row, int column, const QString& text) { return model_->SetCell(row, column, text); }

int ListView::CurrentRow() const {
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    // Reads the selection, not the current index that currentRowChanged follows; with single-row
    // selection every selected index is on the same row, so the first one is enough.
    return cells.isEmpty() ? -1 : cells.first().row();
}

void ListView::SetCurrentRow(int row) {
    // A missing row clears both the selection and the current index, so CurrentRow and the signal
    // both give -1 afterwards.
    if (row < 0 || row >= RowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex at = model_->index(row, 0);
    // Selects the whole row, makes its first cell current and scrolls it into view.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

// Below the last row Qt's rowAt gives -1.
int ListView::RowAt(int viewportY) const { return rowAt(viewportY); }

}  // namespace runtime

namespace runtime {

void ListView::SetEmptyText(const QString& text) {
    emptyText_ = text;
    // Repaints at once so the text appears or vanishes without waiting for other changes.
    viewport()->update();
}

void ListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The table paints first and the text goes over it only when there are no rows and a text is
    // set.
    if (RowCount() > 0 || emptyText_.isEmpty()) return;
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::WindowText);
    // The window text colour at alpha 110 of 255 gives the grey look.
    colour.setAlpha(110);
    painter.setPen(colour);
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

}  // namespace runtime
