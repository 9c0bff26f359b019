"""Uses of the package as its stubs describe them, checked by mypy --strict
(and run, so that what the stubs allow works)."""

import io

import stashbox
from stashbox import Handle5, Point, PropList, Rect, Symbol


def round_trip(value: object) -> object:
    return stashbox.loads(stashbox.dumps(value))


def main() -> None:
    settings = PropList.of(level=3, name="Ada", where=Point(1, 2), area=Rect(0, 0, 4, 4))
    settings.append(Symbol("blob"), Handle5(b"\x00\x01"))
    data: bytes = stashbox.dumps(settings)
    loaded = stashbox.loads(bytearray(data))
    assert isinstance(loaded, PropList)
    level: int = loaded[Symbol("LEVEL")]
    missing: str = loaded.get(Symbol("none"), "default")
    out = io.BytesIO()
    stashbox.dump([b"bytes", memoryview(b"view")], out)
    first = stashbox.load(io.BytesIO(out.getvalue()))[0]
    assert isinstance(first, Handle5) and bytes(first) == b"bytes"
    try:
        stashbox.loads(data[:40])
    except stashbox.Error as error:
        code: int = error.code
        offset: int | None = error.offset
        print(code, offset, error.detail, stashbox.message(code))
    print(level, missing, round_trip(dict(loaded)), stashbox.MODULE_PATH)


if __name__ == "__main__":
    main()
