/*
 * Declares a list model that is filled once per run and then updated in place by row number. Views
 * bind to the role names, and to count through its signal. Status changes travel through
 * setStatus, positions through setCoordinate.
 */
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

// The images of one geotagging run with the progress of each, for the geotagging page.
class GeoTagImageModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The values run without gaps from Pending to Failed; statusText uses them as array positions
    // and these two as its bounds.
    enum Status { Pending = 0, Processing, Tagged, Skipped, Failed };
    Q_ENUM(Status)

    enum Roles {
        // Starts above Qt::UserRole to keep clear of Qt's own roles.
        FileNameRole = Qt::UserRole + 1,
        FilePathRole,
        StatusRole,
        StatusStringRole,
        ErrorMessageRole,
        CoordinateRole,
    };

    explicit GeoTagImageModel(QObject *parent = nullptr);

    int count() const { return rowCount(QModelIndex()); }

    void addImage(const QString &filePath);
    void clear();
    void setStatus(int row, Status status, const QString &errorMessage);
    void setCoordinate(int row, const QGeoCoordinate &coordinate);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString statusText(int status);

signals:
    void countChanged();

private:
    struct Row
    {
        QString filePath;
        QString fileName;
        int status = Pending;
        QString errorMessage;
        QGeoCoordinate coordinate;
    };

    QList<Row> _rows;
};
