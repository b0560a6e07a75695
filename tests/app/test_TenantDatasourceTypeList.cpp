// The type list the wizard reads: the pool's types with the tenant's cloud rule applied in one place,
// and the rows the type step shows from it.

#include "QuietPageServices.h"
#include "Unit_TenantDatasourceTypeList.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// What the type step offers: identifiers of the large links and of the list's rows, by pool index.
struct TShown {
    QStringList mLinks;
    QStringList mRows;
};

TShown Shown(const IDatasourceTypeList& aTypes) {
    TWizardStepDataSourceTypeFrame step(nullptr, aTypes);
    step.Initialize();
    TShown shown;
    for (const QCommandLinkButton* link : step.Panel_BaseMethods->findChildren<QCommandLinkButton*>())
        shown.mLinks << aTypes.GetDatasourceTypeIdentifier(link->property("Tag").toInt());
    for (int i = 0; i < step.ListBox_ApplicationSpecific->count(); ++i)
        shown.mRows << aTypes.GetDatasourceTypeIdentifier(
            step.ListBox_ApplicationSpecific->item(i)->data(Qt::UserRole).toInt());
    return shown;
}

} // namespace

// A tenant without the cloud integration must not be offered cloud synchronisation, yet still sees
// every type it may configure; a hidden type is offered to nobody.
TEST(TenantDatasourceTypeList, TheCloudRuleDecidesTheCloudFlagAndNeverWhichRowsTheTypeStepShows) {
    const TVoxidraConfiguration2014DatasourcePool pool{QuietPageServices()};
    struct Case {
        const char* mIdentifier;
        const char* mWhat;
        bool mLink;
        bool mRow;
        bool mCloudForCloudTenant;
    };
    const Case cases[] = {
        {"exactonline simple", "hidden", false, false, true},
        {"Voze", "read only by the cloud", false, true, true},
        {"exchange web services", "read only on this computer", false, true, false},
        {"excel", "a base method read only on this computer", true, false, false},
        {"hubspot simple", "readable by both", false, true, true},
    };
    for (const bool cloudTenant : {false, true}) {
        const TTenantDatasourceTypeList types(pool, [cloudTenant] { return cloudTenant; });
        const TShown shown = Shown(types);
        for (const Case& c : cases) {
            const QString id = QString::fromLatin1(c.mIdentifier);
            const std::string what =
                std::string(c.mWhat) + (cloudTenant ? ", cloud tenant" : ", other tenant");
            EXPECT_EQ(shown.mLinks.contains(id), c.mLink) << what;
            EXPECT_EQ(shown.mRows.contains(id), c.mRow) << what;
            EXPECT_EQ(types.IsCloudMethodAllowed(id), cloudTenant && c.mCloudForCloudTenant) << what;
            // The options step offers cloud synchronisation by the same rule.
            TWizardStepDataSourceOptionsFrame options(nullptr, id, types);
            options.Initialize();
            EXPECT_EQ(!options.CheckBox_CloudSync->isHidden(), cloudTenant && c.mCloudForCloudTenant) << what;
        }
    }
}

// The tenant is asked at each question, so a list made before a sign-in follows the tenant signed in.
TEST(TenantDatasourceTypeList, FollowsTheTenantSignedInNow) {
    const TVoxidraConfiguration2014DatasourcePool pool{QuietPageServices()};
    bool cloudTenant = false;
    const TTenantDatasourceTypeList types(pool, [&] { return cloudTenant; });
    EXPECT_FALSE(types.IsCloudMethodAllowed(QStringLiteral("hubspot simple")));
    cloudTenant = true;
    EXPECT_TRUE(types.IsCloudMethodAllowed(QStringLiteral("hubspot simple")));
    EXPECT_EQ(types.GetDatasourceTypeCount(), pool.GetDatasourceTypeCount());
    EXPECT_EQ(types.GetDatasourceTypeHeader(QStringLiteral("Voze")),
              pool.GetDatasourceTypeHeader(QStringLiteral("Voze")));
}
