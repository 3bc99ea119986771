"""The publisher's side: certificates, made afresh for every run, and signed containers."""

import contextlib
import shutil
import subprocess
import tempfile
from datetime import datetime, timedelta, timezone
from pathlib import Path

import pefile
from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import Encoding, NoEncryption, PrivateFormat
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

from windows import BUILD

PUBLISHER = "Tarvex Canada"
RT_STRING, RT_RCDATA = 6, 10


class Identity:
    """A key with its certificate, which is self-signed unless there is an issuer."""

    def __init__(self, name, issuer=None, *, authority=False, usage=ExtendedKeyUsageOID.CODE_SIGNING):
        self.key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        self.name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
        now = datetime.now(timezone.utc)
        self.certificate = (
            x509.CertificateBuilder()
            .subject_name(self.name)
            .issuer_name((issuer or self).name)
            .public_key(self.key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - timedelta(days=2))
            .not_valid_after(now + timedelta(days=2))
            .add_extension(x509.BasicConstraints(ca=authority, path_length=None), critical=True)
            .add_extension(x509.ExtendedKeyUsage([usage]), critical=False)
            .sign((issuer or self).key, hashes.SHA256())
        )

    def sign(self, executable, *enclosed):
        """Signs in place. The certificates of the `enclosed` identities travel with the signature."""
        with tempfile.TemporaryDirectory() as scratch:
            key, chain, signed = (Path(scratch, name) for name in ("key.pem", "chain.pem", "signed.exe"))
            key.write_bytes(self.key.private_bytes(Encoding.PEM, PrivateFormat.PKCS8, NoEncryption()))
            chain.write_bytes(b"".join(each.certificate.public_bytes(Encoding.PEM) for each in (self, *enclosed)))
            command = ["osslsigncode", "sign", "-h", "sha256", "-certs", chain, "-key", key]
            subprocess.run([*command, "-in", executable, "-out", signed], check=True)
            shutil.copyfile(signed, executable)
        return executable


def metadata_block(entries):
    encoded = (entry.encode("utf-16-le") for entry in entries)
    return b"".join((len(entry) // 2).to_bytes(2, "little") + entry for entry in encoded)


def metadata_naming(name):
    return metadata_block([""] * 8 + [name] + [""] * 7)


@contextlib.contextmanager
def patched_resource(container, kind):
    """Yields the directory entry of a resource for editing. Wine can neither delete resources nor write empty ones."""
    image = pefile.PE(data=container.read_bytes())
    [entry] = next(each for each in image.DIRECTORY_ENTRY_RESOURCE.entries if each.id == kind).directory.entries
    yield entry
    container.write_bytes(image.write())


def remove_metadata(container):
    with patched_resource(container, RT_STRING) as block:
        block.struct.Name += 1
    return container


class Workshop:
    """Makes containers for a Windows computer, which it teaches to trust its root."""

    def __init__(self, windows, directory):
        self.windows = windows
        self.directory = directory
        self.root = Identity("Test Root", authority=True)
        self.publisher = Identity(PUBLISHER, self.root)

        certificate = directory / "root.der"
        certificate.write_bytes(self.root.certificate.public_bytes(Encoding.DER))
        assert windows.driver("trust-root", certificate) == (0, [])

    def new_folder(self):
        return Path(tempfile.mkdtemp(dir=self.directory))

    def new_file(self, name, contents):
        path = self.new_folder() / name
        path.write_bytes(contents)
        return path

    def template(self):
        """An executable with a metadata block that carries nothing yet."""
        return self.new_file("container.exe", (BUILD / "verifier_driver.exe").read_bytes())

    def pack(self, file):
        """An unsigned container that carries `file`."""
        container = self.template()
        assert self.windows.driver("pack", container, file) == (0, ["plain: Done!"])
        return container

    def set_metadata(self, container, block):
        """Replaces the metadata block with any bytes."""
        assert self.windows.driver("set-metadata", container, self.new_file("block", block)) == (0, [])
        return container

    def sign(self, container):
        return self.publisher.sign(container)

    def deliver(self, file):
        """Takes `file` all the way: packed, signed, verified, extracted. Returns the extracted file's path."""
        container = self.sign(self.pack(file))
        folder = self.new_folder()
        assert self.windows.parvistel("/Verify", container) == 0
        assert self.windows.parvistel("/Extract", container, folder) == 0
        return folder / file.name
