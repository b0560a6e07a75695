#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the ODBC driver manager (unixODBC) of this computer knows: its drivers and data sources, and
// whether a connection string connects. The tool never reads a database itself; the local service does.
// The driver manager is loaded at the first call; without it the lists are empty and the texts below
// say why it cannot be loaded.
// Every call may block on the driver manager's files, and TestOdbcConnection on the network: the
// dialog runs the test on a worker thread.

struct TOdbcDataSourceName {
    QString Name;
    QString Description; // the driver's name, as the driver manager reports it
    bool System = false; // from the system's odbc.ini rather than the user's
};

QStringList ListOdbcDrivers();
// System data sources first, then the user's, each in the driver manager's order.
std::vector<TOdbcDataSourceName> ListOdbcDataSources();

// Empty when the string connects (the connection is closed again at once), else the driver manager's
// diagnostics; never asks the user anything.
QString TestOdbcConnection(const QString& aConnectionString, int aLoginTimeoutSeconds);

// The diagnostic records of an ODBC handle as one text ("[SQLSTATE] message; ..."); for the local
// service's fakes as well.
QString OdbcDiagnostics(short aHandleType, void* aHandle);
