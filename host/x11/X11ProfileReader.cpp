/*
 * Finds a monitor's colour profile on the root window and lists the monitors' rectangles. A
 * profile is found by turning the monitor's index into a property atom, reading that property
 * whole and checking that its bytes make a usable display profile; each step that fails ends in
 * sRGB, so callers get a profile in any case. The index must count in the order that monitors()
 * returns.
 */
#include "host/x11/X11ProfileReader.h"

#include "host/colour/TransformCache.h"
#include "host/x11/XcbAtom.h"
#include "host/x11/XcbReply.h"

#include <cstdlib>
#include <string>

#include <xcb/xinerama.h>

namespace host {

namespace {

// A profile is only of use for the display when pictures can be converted to it.
std::optional<ColourProfile> displayProfileFromIcc(std::span<const std::uint8_t> icc) {
    std::optional<ColourProfile> profile = ColourProfile::fromIcc(icc);
    if (!profile || profile->model() != ColourProfile::Model::Rgb) {
        return std::nullopt;
    }
    // sRGB itself needs no conversion, so it passes without a transform being asked for.
    if (*profile == ColourProfile::srgb() ||
        transformBetween(ColourProfile::srgb(), *profile) != nullptr) {
        return profile;
    }
    return std::nullopt;
}

} // namespace

X11ProfileReader::X11ProfileReader(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {}

xcb_atom_t X11ProfileReader::propertyAtom(int monitor) {
    const auto known = atoms_.find(monitor);
    if (known != atoms_.end()) {
        return known->second;
    }
    const std::string name =
        monitor == 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(monitor);
    // Only if it exists: asking must not create atoms on the server.
    const xcb_atom_t atom = internAtom(connection_, name, true);
    // A missing atom is not remembered, so a profile published later under a new name is still
    // found.
    if (atom != XCB_ATOM_NONE) {
        atoms_.emplace(monitor, atom);
    }
    return atom;
}

ColourProfile X11ProfileReader::profileOfMonitor(int monitor) {
    const xcb_atom_t atom = propertyAtom(monitor);
    if (atom == XCB_ATOM_NONE) {
        return ColourProfile::srgb();
    }
    // One 32-bit unit more than the largest profile, to tell a larger property apart.
    constexpr std::uint32_t Units = ColourProfile::MaxIccBytes / 4 + 1;
    xcb_generic_error_t* error = nullptr;
    const auto reply = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, root_, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, Units),
        &error));
    // The error stays null when the request succeeds, which free() accepts.
    std::free(error);
    // Bytes left over mean that the property exceeds the requested length; a cut-off profile is
    // never parsed. A property removed since its atom was made has format 0 and ends here too.
    if (!reply || reply->format != 8 || reply->bytes_after != 0) {
        return ColourProfile::srgb();
    }
    const std::span<const std::uint8_t> icc(
        static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    return displayProfileFromIcc(icc).value_or(ColourProfile::srgb());
}

std::vector<QRect> X11ProfileReader::monitors() {
    // XCB owns this reply and keeps it with the connection, so it must not be freed or wrapped in
    // owned().
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection_, &xcb_xinerama_id);
    if (extension == nullptr || extension->present == 0) {
        return {};
    }
    const auto reply = owned(xcb_xinerama_query_screens_reply(
        connection_, xcb_xinerama_query_screens(connection_), nullptr));
    if (!reply) {
        return {};
    }
    // The array lies inside the reply, so the rectangles are copied out while the reply is alive.
    const xcb_xinerama_screen_info_t* screens = xcb_xinerama_query_screens_screen_info(reply.get());
    const int count = xcb_xinerama_query_screens_screen_info_length(reply.get());
    std::vector<QRect> rects;
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rects.emplace_back(screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height);
    }
    return rects;
}

} // namespace host
