#pragma once

// Readable failure messages for Qt values in GoogleTest assertions. Every file of every test program
// sees them (the test programs include this file first), so that all files of a program agree on how a
// value prints.

#include <QByteArray>
#include <QRect>
#include <QSize>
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
inline void PrintTo(const QSize& aValue, std::ostream* aStream) {
    *aStream << aValue.width() << 'x' << aValue.height();
}
inline void PrintTo(const QRect& aValue, std::ostream* aStream) {
    *aStream << aValue.width() << 'x' << aValue.height() << '+' << aValue.x() << '+' << aValue.y();
}
