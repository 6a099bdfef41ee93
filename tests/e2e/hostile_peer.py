"""A computer with the vault key but a faulty writer: it seals authentic records (right vault, record id
and payload shape) around notes the program cannot use, and puts them straight into the local account
service's data file."""

import base64
import hashlib
import hmac
import json
import os
import zlib

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

APP_ID = "quillet"
RECORD_ID_LABEL = b"com.quillet.app.rid|"


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def unb64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def sealed_record(secret, note_id, updated_at, note):
    """The record the program's writer would make for this payload, from the account secret's vault key."""
    key = unb64url(secret["vaultKey"])
    rid = b64url(hmac.new(key, RECORD_ID_LABEL + note_id.encode(), hashlib.sha256).digest()[:18])
    payload = {"v": 1, "id": note_id, "updatedAt": updated_at, "deleted": False, "note": note}
    deflate = zlib.compressobj(6, zlib.DEFLATED, -15)
    plain = deflate.compress(json.dumps(payload, separators=(",", ":")).encode()) + deflate.flush()
    iv = os.urandom(12)
    ct = AESGCM(key).encrypt(iv, plain, f"{secret['userId']}|{APP_ID}|{rid}".encode())
    return {"rid": rid, "updatedAt": updated_at, "vid": secret["vaultId"], "iv": b64url(iv), "ct": b64url(ct)}


def plant_record(service, user_id, record):
    """Adds the record after every stored one, with the service stopped, and starts the service again."""
    service.stop()
    with open(service.data) as file:
        state = json.load(file)
    account = next(entry for entry in state["accounts"] if entry["userId"] == user_id)
    stored = next((entry for entry in account["records"] if entry["app"] == APP_ID), None)
    if stored is None:
        stored = {"app": APP_ID, "entries": []}
        account["records"].append(stored)
    state["seq"] += 1
    stored["entries"].append({"seq": state["seq"], "record": record})
    with open(service.data, "w") as file:
        json.dump(state, file)
    service.start()
