// Every test program takes the C library's locale from the environment before main, as the
// programs' start-up does (QCoreApplication calls setlocale(LC_ALL, "")): under LANG=pt_BR.UTF-8
// a conversion that depends on that locale gives there what it gives to the users.

#include <clocale>

namespace {

[[maybe_unused]] const bool kLocalDoAmbiente = std::setlocale(LC_ALL, "") != nullptr;

}  // namespace
