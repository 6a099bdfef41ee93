"""A stand-in web browser for end-to-end tests, registered as the desktop's handler for http and https.

    test_browser.py <record file> <url>

GETs the address and follows its redirects, loopback addresses only, as a browser following a sign-in
page would. Appends one JSON line per launch to the record file: the address it was given and each
answer (address, status, redirect target).
"""

import http.client
import json
import sys
import urllib.parse

MAX_HOPS = 5
LOOPBACK = ("127.0.0.1", "localhost")


def fetch(url):
    """(status, location or None) of a GET of `url`; raises OSError when nothing answers."""
    parts = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(parts.hostname, parts.port or 80, timeout=30)
    try:
        path = parts.path or "/"
        connection.request("GET", path + ("?" + parts.query if parts.query else ""))
        reply = connection.getresponse()
        reply.read()
        return reply.status, reply.getheader("Location")
    finally:
        connection.close()


def browse(url):
    visits = []
    for _ in range(MAX_HOPS):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme != "http" or parts.hostname not in LOOPBACK:
            visits.append({"url": url, "error": "not a loopback http address"})
            break
        try:
            status, location = fetch(url)
        except OSError as error:
            visits.append({"url": url, "error": str(error)})
            break
        visits.append({"url": url, "status": status, "location": location})
        if status not in (301, 302, 303, 307, 308) or not location:
            break
        url = urllib.parse.urljoin(url, location)
    return visits


def main(record, url):
    entry = {"opened": url, "visits": browse(url)}
    with open(record, "a") as out:
        out.write(json.dumps(entry) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
