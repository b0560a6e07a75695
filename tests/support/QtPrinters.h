#pragma once

// Readable failure messages for Qt values in GoogleTest assertions.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& aValue, std::ostream* aStream) {
    *aStream << '"' << aValue.toStdString() << '"';
}
inline void PrintTo(const QByteArray& aValue, std::ostream* aStream) {
    *aStream << '"' << aValue.toStdString() << '"';
}
inline void PrintTo(const QStringList& aValue, std::ostream* aStream) {
    *aStream << '[' << aValue.join(QStringLiteral(", ")).toStdString() << ']';
}
