"""Findings the harness excuses, each with its reason. A "pending" entry
names a fault being mended on another branch; it goes once that lands."""
import dataclasses


@dataclasses.dataclass
class Excuse:
    name: str
    reason: str
    applies: object  # (sample, finding) -> bool
    pending: str = ""  # the branch that mends it


def _writers(sample, *names):
    return any(n in w for w in sample.writers for n in names)


TABLE = [
]


def excuse(sample, finding):
    """The table entry that excuses `finding`, or None."""
    return next((e for e in TABLE if e.applies(sample, finding)), None)
