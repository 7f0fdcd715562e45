"""Prints, as JSON, the accessibility tree of the running application named in argv[1], read
over AT-SPI as a screen reader reads it: for every object its role, name, description, text,
value range and image description. Run with a Python that has pyatspi (Debian python3-pyatspi);
the session bus comes from the environment."""

import json
import sys

import pyatspi


def _text(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def _value(accessible):
    try:
        value = accessible.queryValue()
    except NotImplementedError:
        return None
    return [value.minimumValue, value.maximumValue, value.currentValue]


def _image(accessible):
    try:
        return accessible.queryImage().imageDescription
    except NotImplementedError:
        return None


def _role(accessible):
    # From pyatspi's constant (ROLE_PUSH_BUTTON: "push button"), not getRoleName(): at-spi
    # renames some roles between versions ("push button" became "button" in 2.56).
    role = str(pyatspi.Role(int(accessible.getRole())))
    return role.removeprefix("ROLE_").lower().replace("_", " ")


def _node(accessible):
    return {
        "role": _role(accessible),
        "name": accessible.name,
        "description": accessible.description,
        "text": _text(accessible),
        "value": _value(accessible),
        "image": _image(accessible),
        "children": [_node(child) for child in accessible if child is not None],
    }


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and app.name == sys.argv[1]]
    print(json.dumps([_node(app) for app in apps]))


if __name__ == "__main__":
    main()
