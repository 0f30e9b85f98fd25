#pragma once
// Test support: the regional settings of a test, set for the life of an object.

#include <QLocale>

namespace teste_comum {

class LocalRegional {
public:
    explicit LocalRegional(const QLocale& local) : anterior_(QLocale()) { QLocale::setDefault(local); }
    ~LocalRegional() { QLocale::setDefault(anterior_); }
    LocalRegional(const LocalRegional&) = delete;
    LocalRegional& operator=(const LocalRegional&) = delete;

private:
    QLocale anterior_;
};

}  // namespace teste_comum
