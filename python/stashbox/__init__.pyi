from collections.abc import Iterable, Iterator, Mapping
from typing import IO, Any, NamedTuple, TypeVar, overload

from _typeshed import ReadableBuffer as Buffer

_T = TypeVar("_T")

__all__ = [
    "loads", "load", "dumps", "dump", "message", "Error", "ModuleFault", "Symbol", "PropList", "Point", "Rect",
    "OtherKind", "Handle5", "Pair11", "Short12", "Short16", "Short17", "Quad18", "Double19",
    "Handle20", "Unstorable",
]

MODULE_PATH: str

def loads(data: Buffer) -> Any: ...
def load(fp: IO[bytes]) -> Any: ...
def dumps(value: object) -> bytes: ...
def dump(value: object, fp: IO[bytes]) -> None: ...
def message(code: int) -> str: ...

class Error(ValueError):
    code: int
    message: str
    offset: int | None
    detail: str
    def __init__(self, code: int, message: str, offset: int | None = ..., detail: str = ...) -> None: ...

class ModuleFault(RuntimeError): ...

class Symbol:
    def __init__(self, name: str) -> None: ...
    @property
    def name(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class PropList:
    def __init__(self, pairs: PropList | Mapping[Any, Any] | Iterable[Iterable[Any]] = ...) -> None: ...
    @classmethod
    def of(cls, mapping: Mapping[str, Any] | Iterable[tuple[Any, Any]] = ..., /,
           **properties: Any) -> PropList: ...
    def __getitem__(self, key: object) -> Any: ...
    @overload
    def get(self, key: object) -> Any | None: ...
    @overload
    def get(self, key: object, default: _T) -> Any | _T: ...
    def __contains__(self, key: object) -> bool: ...
    def keys(self) -> list[Any]: ...
    def values(self) -> list[Any]: ...
    def items(self) -> list[tuple[Any, Any]]: ...
    def append(self, key: object, value: object) -> None: ...
    def __iter__(self) -> Iterator[tuple[Any, Any]]: ...
    def __len__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    __hash__: None  # type: ignore[assignment]

class Point(NamedTuple):
    x: int
    y: int

class Rect(NamedTuple):
    left: int
    top: int
    right: int
    bottom: int

class OtherKind:
    type_code: int | None
    def _payload(self) -> bytes: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class _HandleKind(OtherKind):
    data: bytes
    def __init__(self, data: Buffer = ...) -> None: ...
    def __bytes__(self) -> bytes: ...

class Handle5(_HandleKind):
    type_code: int

class Handle20(_HandleKind):
    type_code: int

class Pair11(OtherKind):
    type_code: int
    first: int
    second: int
    def __init__(self, first: int, second: int) -> None: ...

class _ShortKind(OtherKind):
    value: int
    def __init__(self, value: int) -> None: ...

class Short12(_ShortKind):
    type_code: int

class Short16(_ShortKind):
    type_code: int

class Short17(_ShortKind):
    type_code: int

class Quad18(OtherKind):
    type_code: int
    data: bytes
    def __init__(self, data: Buffer) -> None: ...

class Double19(OtherKind):
    type_code: int
    value: float
    def __init__(self, value: float) -> None: ...

class Unstorable(OtherKind):
    code: int
    def __init__(self, code: int) -> None: ...
    @property
    def type_code(self) -> int: ...  # type: ignore[override]
