#pragma once

#include <string>

// One promoted app of the maker.
struct AppDetail {
    std::string title;
    std::string iconImagePath; // below the promotion prefix
    std::string packageName;
    int appId = 0; // store id

    void clear() { *this = AppDetail(); }

    bool operator==(const AppDetail& o) const
    {
        return title == o.title && iconImagePath == o.iconImagePath && packageName == o.packageName &&
               appId == o.appId;
    }
    bool operator!=(const AppDetail& o) const { return !(*this == o); }
};
