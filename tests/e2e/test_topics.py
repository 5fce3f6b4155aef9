"""CTest runs the topics of tests/e2e/cases/ that tests/e2e.cmake names
(ZANVER_E2E_TOPICS): a file of cases left out there would never run."""

import os

import pytest

import harness


def test_every_topic_is_run():
    registered = os.environ.get("ZANVER_E2E_TOPICS")
    if registered is None:
        pytest.skip("ZANVER_E2E_TOPICS not set (CTest sets it)")
    assert sorted(registered.split(",")) == harness.all_topics()
