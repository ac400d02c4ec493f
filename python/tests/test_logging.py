"""The library's log lines in Python's logging module, and nothing on standard error."""
import logging
import os
import subprocess
import sys

from account_server_client import Retry
from conftest import TOKEN

BAD_GATEWAY = {"action": "status", "status": 502, "count": 0}


def failing_call_with_a_retry(client, url):
    try:
        client.get_tenant_info(base_url=url, tenant_id="tenant-1", access_token=TOKEN,
                               retry=Retry(attempts=2))
    except Exception:  # the failure itself is not under test
        pass


def test_lines_reach_the_logger_at_their_levels(client, server, caplog):
    caplog.set_level(logging.DEBUG, logger="account_server_client")
    server.add_fault(**BAD_GATEWAY)
    failing_call_with_a_retry(client, server.url)
    records = [r for r in caplog.records if r.name == "account_server_client"]
    assert [(r.levelno, r.asc_level) for r in records] == [
        (logging.INFO, 2), (logging.INFO, 2), (logging.WARNING, 4)]
    assert records[0].getMessage().startswith("Schedule retry #'1' for 'http://")
    assert records[1].getMessage().startswith("Retrying 'http://")
    assert records[2].getMessage().startswith("Reattempts are over, request finished")


def test_the_logger_level_filters(client, server, caplog):
    caplog.set_level(logging.WARNING, logger="account_server_client")
    server.add_fault(**BAD_GATEWAY)
    failing_call_with_a_retry(client, server.url)
    assert [r.levelno for r in caplog.records if r.name == "account_server_client"] == [
        logging.WARNING]


SCRIPT = """
import sys
from account_server_client import Client, Retry
with Client() as client:
    try:
        client.get_tenant_info(base_url=sys.argv[1], tenant_id="tenant-1",
                               access_token=sys.argv[2], retry=Retry(attempts=2))
    except Exception as error:
        print(error)
"""


def test_nothing_on_standard_error_without_a_logging_setup(server):
    # ASC_LOG_LEVEL would silence the library's own default: it is not what is tested.
    environment = {k: v for k, v in os.environ.items() if k != "ASC_LOG_LEVEL"}
    server.reset()
    server.add_fault(**BAD_GATEWAY)
    result = subprocess.run([sys.executable, "-c", SCRIPT, server.url, TOKEN], env=environment,
                            capture_output=True, text=True, timeout=60)
    server.reset()
    assert result.returncode == 0, result.stderr
    assert result.stdout.endswith("is unavailable (HTTP 502)\n")
    assert result.stderr == ""
