#pragma once

#include "../search.h"

namespace Utils {
namespace Search {

// The user's local address book (type 6); its errors are logged.
class SearchOutlook : public Search
{
    Q_OBJECT

public:
    SearchOutlook(SearchManager* manager, const Vyx::Configuration::Config* config, QObject* groupsModel,
                  bool firstTimePending);
    int searchType() const override { return 6; }
    QString displayName() const override;
    // The text logged for an error of the address book.
    static QString errorText(int code, const QString& error);

public slots:
    void onSearchError(int code, QString error) override;
};

} // namespace Search
} // namespace Utils
