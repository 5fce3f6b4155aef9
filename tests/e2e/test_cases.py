"""The end-to-end cases of tests/e2e/cases/, one test each: the program's
bytes on every stream and in every file, and its exit code, as each case
expects. `--topic T` (repeatable) selects topics; CTest runs one topic per
test.

    python3 -m pytest tests/e2e/test_cases.py --topic args
"""

import os

import pytest

import harness


def host():
    return os.environ.get("ZANVER_HOST") or harness.host_of_command()


def pytest_generate_tests(metafunc):
    if "case" not in metafunc.fixturenames:
        return
    topics = metafunc.config.getoption("topic") or harness.all_topics()
    unknown = sorted(set(topics) - set(harness.all_topics()))
    if unknown:
        raise pytest.UsageError("no such topic in tests/e2e/cases: %s"
                                % ", ".join(unknown))
    params = []
    for topic in topics:
        for case in harness.load_topic(topic):
            marks = ()
            if not harness.applies(case, host()):
                marks = pytest.mark.skip(
                    reason="for %s hosts only" % case["host"])
            params.append(pytest.param(case, id="%s/%s" % (topic, case["name"]),
                                       marks=marks))
    metafunc.parametrize("case", params)


def test_case(case, zanver_command):
    failures = harness.run_case(case, zanver_command)
    assert not failures, "\n".join(failures)
