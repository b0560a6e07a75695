#pragma once

#include <QString>

class QWidget;
class TWizardStepDataSourceSettingsFrame;
struct TDatasourcePageServices;

// The settings pages of the types that sign in with OAuth through the service's relay, made with the
// values of their vendors: HubSpot, Kleos, Teamleader, TribeCRM, Zoho EU (the generic page), Zoho,
// Zoho Bigin and Zoho Recruit (the region-learning page) and GSuite. Hosts are settings (VendorHosts);
// client ids and secrets are the build's values of aServices. None for another identifier.
TWizardStepDataSourceSettingsFrame* CreateOAuthTypeSettingsPage(QWidget* aOwner, const QString& aIdentifier,
                                                                const QString& aHeader,
                                                                const TDatasourcePageServices& aServices);
