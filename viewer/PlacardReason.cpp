#include "viewer/PlacardReason.h"

#include "host/picture/Picture.h"
#include "host/ui/LogCategories.h"

#include <QFile>
#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace viewer {

namespace {

// The C++ name of a type, as a developer would write it.
std::string readableName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string reasonOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const host::PictureLoadError& refused) {
        return refused.what();
    } catch (const std::exception& other) {
        return "not the loader's verdict but " + readableName(typeid(other)) + ": " + other.what();
    } catch (...) {
        return "not the loader's verdict but a failure of unknown type";
    }
}

} // namespace

void logPlacardReason(const catalogue::Catalogue& bilder, int index,
                      const std::exception_ptr& failure) noexcept {
    if (!lkPicture().isInfoEnabled()) {
        return;
    }
    // A line that cannot be made (out of memory, say) is left out; the placard is shown all the
    // same.
    try {
        const bool inCatalogue = index >= 1 && index <= catalogue::BildLimit;
        const QString path =
            inCatalogue ? QFile::decodeName(QByteArray::fromStdString(bilder.BildPath(index)))
                        : QString();
        qCInfo(lkPicture).noquote()
            << QStringLiteral("placard for picture %1 \"%2\": %3")
                   .arg(QString::number(index), path, QString::fromStdString(reasonOf(failure)));
    } catch (...) { // NOLINT(bugprone-empty-catch): only the line is lost, as said above
    }
}

} // namespace viewer
