// List view unit: rows of text cells addressed by 0-based row and column, a
// current row (-1 = none), backed by a model so that ten thousand rows load
// in a blink.
#pragma once

#include "runtime/UnitSpec.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <vector>

namespace runtime {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);
    void SetColumns(const std::vector<ListColumn>& columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int AddRows(const std::vector<QStringList>& rows);
    void InsertRow(int row, const QStringList& cells);
    bool RemoveRow(int row);
    void Clear();
    QString Cell(int row, int column) const;
    bool SetCell(int row, int column, const QString& text);

private:
    QStringList Normalised(QStringList cells) const;
    std::vector<ListColumn> columns_;
    std::vector<QStringList> rows_;
};

class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    void SetColumns(const std::vector<ListColumn>& columns);

    // Appends a row and gives its 0-based index.
    int AddRow(const QStringList& cells);
    // Appends many rows in one model change.
    int AddRows(const std::vector<QStringList>& rows);
    void InsertRow(int row, const QStringList& cells);
    bool RemoveRow(int row);
    void Clear();
    int RowCount() const;
    int ColumnCount() const;
    // An empty text for a cell that does not exist.
    QString Cell(int row, int column) const;
    bool SetCell(int row, int column, const QString& text);
    int CurrentRow() const;
    // -1 (or any row that does not exist) clears the selection.
    void SetCurrentRow(int row);
    // The row under a point of the view's viewport, -1 for none.
    int RowAt(int viewportY) const;
    ListModel* Model() const { return model_; }
    // Grey text shown in the middle of the view while it has no rows.
    void SetEmptyText(const QString& text);

signals:
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ListModel* model_;
    QString emptyText_;
};

}  // namespace runtime
