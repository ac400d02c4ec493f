"""Running the C calls so that Ctrl-C ends them. On the main thread, where Python takes
its signals, a call runs on a worker thread while the main thread waits; a
KeyboardInterrupt (or any other exception raised in the waiting thread) ends the call for
its caller at once. The C interface has no way to end one exchange and leave the others
running, so the call is then ended by stopping the client for a moment when it is the
only one in progress, and otherwise left to end on the worker, its outcome discarded.

The gate counts the calls in progress, so that the client can be changed under them only
when none runs (stopped and run again here; re-created with another proxy)."""
from __future__ import annotations

import os
import queue
import threading
import weakref
from typing import Any, Callable, List, Optional, Tuple

# A stopped client ends its calls at once; this only bounds a wait that cannot hang.
_STOPPED_CALL_SECONDS = 10.0


class CallGate:
    """The calls in progress, and a hold that keeps new ones waiting."""

    def __init__(self) -> None:
        self._changed = threading.Condition()
        self._calls = 0
        self._held = False
        _gates.add(self)

    def forget_calls(self) -> None:
        """In a forked child: the calls counted here ran on the parent's threads."""
        self._changed = threading.Condition()
        self._calls = 0
        self._held = False

    def enter(self) -> None:
        with self._changed:
            while self._held:
                self._changed.wait()
            self._calls += 1

    def leave(self) -> None:
        with self._changed:
            self._calls -= 1
            self._changed.notify_all()

    def hold_if(self, calls: int) -> bool:
        """Holds new calls off when exactly ``calls`` are in progress; False otherwise."""
        with self._changed:
            if self._held or self._calls != calls:
                return False
            self._held = True
            return True

    def hold(self) -> None:
        """Holds new calls off and waits until none is in progress."""
        with self._changed:
            while self._held:
                self._changed.wait()
            self._held = True
            try:
                while self._calls:
                    self._changed.wait()
            except BaseException:
                self._release()
                raise

    def release(self, enter: bool = False) -> None:
        """Ends the hold; with enter, as a call that is then in progress."""
        with self._changed:
            if enter:
                self._calls += 1
            self._release()

    def _release(self) -> None:
        self._held = False
        self._changed.notify_all()


class _Outcome:
    """What a worker's call returned, or is to be discarded when nobody waits for it.
    ``finished`` is a lock held until the call has ended: cheaper to wait on than an
    event, and a wait on it is interrupted by signals all the same."""

    def __init__(self, discard: Callable[[Optional[int]], None]) -> None:
        self.finished = threading.Lock()
        self.finished.acquire()
        self.handle: Optional[int] = None
        self.raised: Optional[BaseException] = None
        self._discard = discard
        self._lock = threading.Lock()
        self._ended = False
        self._abandoned = False

    def run(self, gate: CallGate, call: Callable[..., Optional[int]], arguments: Any,
            idle_again: Callable[[], None]) -> None:
        """Runs the call; idle_again comes before the waiter is woken, so that its next
        call finds this worker free."""
        try:
            handle = call(*arguments)
        except BaseException as error:  # noqa: B902 - handed to the waiting thread
            handle, self.raised = None, error
        finally:
            gate.leave()
        with self._lock:
            self.handle, self._ended = handle, True
            abandoned = self._abandoned
        if abandoned:
            self._discard(handle)
        idle_again()
        self.finished.release()

    def wait(self, timeout: float = -1) -> bool:
        """True once the call has ended (within timeout seconds, if one is given)."""
        if not self.finished.acquire(timeout=timeout):
            return False
        self.finished.release()
        return True

    def abandon(self) -> None:
        with self._lock:
            self._abandoned = True
            ended = self._ended
        if ended:
            self._discard(self.handle)


class _Workers:
    """Threads that run the main thread's calls, kept between calls (a thread started
    per call would cost more than a warm call itself). A worker whose call was left to
    end is idle again once it has; another one takes the next call meanwhile."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._idle: List["queue.SimpleQueue[Tuple[_Outcome, CallGate, Any, Any]]"] = []

    def forget(self) -> None:
        """In a forked child: the idle workers' threads stayed in the parent."""
        self._lock = threading.Lock()
        self._idle = []

    def start(self, outcome: _Outcome, gate: CallGate, call: Any, arguments: Any) -> None:
        with self._lock:
            jobs = self._idle.pop() if self._idle else None
        if jobs is None:
            jobs = queue.SimpleQueue()
            threading.Thread(target=self._serve, args=(jobs,), name="account_server_client call",
                             daemon=True).start()
        jobs.put((outcome, gate, call, arguments))

    def _serve(self, jobs: "queue.SimpleQueue[Tuple[_Outcome, CallGate, Any, Any]]") -> None:
        while True:
            outcome, gate, call, arguments = jobs.get()
            outcome.run(gate, call, arguments, lambda: self._idle_again(jobs))

    def _idle_again(self, jobs: "queue.SimpleQueue[Tuple[_Outcome, CallGate, Any, Any]]") -> None:
        with self._lock:
            self._idle.append(jobs)


_workers = _Workers()
_gates: "weakref.WeakSet[CallGate]" = weakref.WeakSet()


def _after_fork_in_child() -> None:
    """A forked child has one thread: no call is in progress there, no worker waits for
    one, and a close() or a proxy change must not wait for the parent's calls."""
    _workers.forget()
    for gate in list(_gates):
        gate.forget_calls()


os.register_at_fork(after_in_child=_after_fork_in_child)


def run_call(gate: CallGate, call: Callable[..., Optional[int]], arguments: Any,
             discard: Callable[[Optional[int]], None],
             interrupted: Callable[[Callable[[float], bool], bool], None]) -> Optional[int]:
    """Calls ``call(*arguments)`` and returns its handle. On the main thread an exception
    while waiting (KeyboardInterrupt) propagates at once, after
    ``interrupted(done, alone)``: ``alone`` says that the call is the only one in progress
    (new ones are held off meanwhile), so that it may be ended by stopping the client;
    ``done(timeout)`` waits for its end. ``discard`` receives the handle of such a call
    whenever it ends. The caller has entered the gate; the call leaves it."""
    if threading.current_thread() is not threading.main_thread():
        try:
            return call(*arguments)
        finally:
            gate.leave()
    outcome = _Outcome(discard)
    try:
        _workers.start(outcome, gate, call, arguments)
    except BaseException:
        gate.leave()
        raise
    try:
        outcome.wait()
    except BaseException:
        try:
            alone = gate.hold_if(1)
            try:
                interrupted(outcome.wait, alone)
            finally:
                if alone:
                    gate.release()
        finally:
            outcome.abandon()
        raise
    if outcome.raised is not None:
        raise outcome.raised
    return outcome.handle


def wait_stopped(done: Callable[[float], bool]) -> None:
    """Waits (bounded) for a call that a stop has ended."""
    done(_STOPPED_CALL_SECONDS)
