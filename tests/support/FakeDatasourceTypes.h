/*
 * Fakes the datasource type list from a vector of rows that a test fills through the constructor
 * or by writing mRows directly. Index queries read the vector in order, while identifier queries
 * go through Find, a linear scan that returns the first row with that identifier, so a later row
 * with a duplicate identifier is never seen. Page creation is handed to the test's mCreatePage.
 */
#pragma once

// A small type list for the wizards' tests, in place of the pool's 125 types: it answers only from
// the rows it was given, as the pool answers only for its own types.

#include "FakeScriptCatalogue.h"

#include "Unit_DatasourceTypeList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TFakeDatasourceTypeList : public IDatasourceTypeList {
public:
    // One datasource type per row; every flag defaults to false, so a test sets only the flags it
    // checks.
    struct TRow {
        QString mIdentifier;
        QString mHeader;
        QString mSubheader;
        bool mBase = false;
        bool mCloud = false;
        bool mHidden = false;
        bool mLiveSearch = false;
        bool mCloudOnly = false;
    };

    TFakeDatasourceTypeList() = default;
    explicit TFakeDatasourceTypeList(std::vector<TRow> aRows)
        : mRows(std::move(aRows)) {}

    // Public, so a test can add or change rows after construction, and the count and index lookups
    // follow it at once.
    std::vector<TRow> mRows;
    // Makes the settings page of any type it is asked for (the test decides which have none); none
    // when unassigned.
    std::function<TWizardStepDataSourceSettingsFrame*(const QString& aIdentifier, QWidget* aOwner)>
        mCreatePage;

    int GetDatasourceTypeCount() const override { return static_cast<int>(mRows.size()); }
    QString GetDatasourceTypeIdentifier(int aIndex) const override {
        // An index outside 0 to count minus one, such as -1 or 3 with three rows, yields an empty
        // identifier instead of reading past the vector.
        return aIndex >= 0 && aIndex < GetDatasourceTypeCount()
                   ? mRows[static_cast<size_t>(aIndex)].mIdentifier
                   : QString();
    }
    QString GetDatasourceTypeHeader(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row ? row->mHeader : QString();
    }
    QString GetDatasourceTypeSubheader(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row ? row->mSubheader : QString();
    }
    bool GetDatasourceTypeBaseMethod(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        // An identifier with no row counts as having no flag set, so each flag getter returns
        // false for it.
        return row && row->mBase;
    }
    bool IsCloudMethodAllowed(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row && row->mCloud;
    }
    bool GetDatasourceTypeCloudOnly(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row && row->mCloudOnly;
    }
    bool GetDatasourceTypeHiddenMethod(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row && row->mHidden;
    }
    bool GetDatasourceTypeLiveSearchMethod(const QString& aIdentifier) const override {
        const TRow* row = Find(aIdentifier);
        return row && row->mLiveSearch;
    }
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aIdentifier,
                                                              QWidget* aOwner) const override {
        return mCreatePage ? mCreatePage(aIdentifier, aOwner) : nullptr;
    }

private:
    // The pointer aims into mRows and holds only until the vector next reallocates.
    const TRow* Find(const QString& aIdentifier) const {
        for (const TRow& row : mRows)
            if (row.mIdentifier == aIdentifier)
                return &row;
        return nullptr;
    }
};
