"""The wire format of the back office.

A request is a SOAP 1.1 envelope posted by the client: the operation "invokeServer" with one
element "xml" whose text is the request document, UTF-8 encoded, zlib-compressed and
Base64-encoded on one line. The answer is the envelope that a classic Java RPC/encoded service
writes, its return text being the reply document encoded the same way; a failure is an HTTP 500
carrying a SOAP fault.

Everything here uses Python's own base64, zlib and XML code on purpose: a fault in the client's
codec must not be hidden by the same fault on this side.
"""

import base64
import binascii
import hashlib
import hmac
import time
import zlib
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape as _escape

SOAP_ENV_NS = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP_ENC_NS = "http://schemas.xmlsoap.org/soap/encoding/"
XSD_NS = "http://www.w3.org/2001/XMLSchema"
XSI_NS = "http://www.w3.org/2001/XMLSchema-instance"
FAULT_CODE_NS = "http://xml.apache.org/axis/"

OPERATION = "invokeServer"
PARAMETER = "xml"
DEFAULT_FAULT_CODE = "Server.userException"
TIME_FORMAT = "%Y-%m-%d %H:%M:%S"


class ProtocolError(Exception):
    """A request that cannot be read; answered with a SOAP fault."""


def escape_text(text):
    """Escapes element text (and double-quoted attribute values)."""
    return _escape(str(text), {'"': "&quot;"})


def now_text():
    """The back office's clock in the one date form of the system."""
    return time.strftime(TIME_FORMAT, time.localtime())


# ----------------------------------------------------------------------------------------------
# Codec

def encode_document(document):
    """Request or reply document -> the Base64 text of its compressed UTF-8 bytes (one line)."""
    raw = document.encode("utf-8") if isinstance(document, str) else document
    return base64.b64encode(zlib.compress(raw)).decode("ascii")


def decode_text(text):
    """The inverse of encode_document. Strict: a line break or a stray character in the Base64
    text, bytes that do not inflate, or bytes that are not UTF-8 are errors."""
    try:
        packed = base64.b64decode(text.encode("ascii"), validate=True)
    except (binascii.Error, UnicodeEncodeError) as exc:
        raise ProtocolError("the xml parameter is not Base64 on one line: %s" % exc) from None
    try:
        raw = zlib.decompress(packed)
    except zlib.error as exc:
        raise ProtocolError("the xml parameter does not inflate: %s" % exc) from None
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError as exc:
        raise ProtocolError("the request document is not UTF-8: %s" % exc) from None


def auth_code(time_text, key):
    """AuthCode of a request: MD5 of Time followed directly by the key, 32 lower-case hex digits."""
    return hashlib.md5((time_text + key).encode("utf-8")).hexdigest()


def auth_matches(time_text, key, given):
    return hmac.compare_digest(auth_code(time_text, key), given or "")


# ----------------------------------------------------------------------------------------------
# Requests

def parameter_of_envelope(body):
    """Posted envelope bytes -> the text of its "xml" parameter."""
    try:
        root = ET.fromstring(body)
    except ET.ParseError as exc:
        raise ProtocolError("the request is not an XML document: %s" % exc) from None
    if root.tag != "{%s}Envelope" % SOAP_ENV_NS:
        raise ProtocolError("the request is not a SOAP 1.1 envelope (root %s)" % root.tag)
    soap_body = root.find("{%s}Body" % SOAP_ENV_NS)
    if soap_body is None:
        raise ProtocolError("the envelope has no Body")
    operations = list(soap_body)
    if not operations:
        raise ProtocolError("the envelope's Body is empty")
    operation = operations[0]
    if operation.tag != OPERATION:
        raise ProtocolError("No such operation '%s'" % operation.tag)
    parameter = operation.find(PARAMETER)
    if parameter is None:
        raise ProtocolError("the operation %s has no element %s" % (OPERATION, PARAMETER))
    return parameter.text or ""


class RequestDocument:
    """A decoded request document: the header fields and the "service" element."""

    def __init__(self, text):
        self.text = text
        if not text:
            raise ProtocolError("the request document is empty")
        try:
            root = ET.fromstring(text)
        except ET.ParseError as exc:
            raise ProtocolError("the request document is not XML: %s" % exc) from None
        if root.tag != "Root":
            raise ProtocolError("the request document's root is %s, not Root" % root.tag)
        header = root.find("Header")
        if header is None:
            raise ProtocolError("the request document has no Header")
        self.time = _child_text(header, "Time")
        self.serv_code = _child_text(header, "ServCode")
        self.auth_code = _child_text(header, "AuthCode")
        self.operator = _child_text(header, "Operator")
        if not self.serv_code:
            raise ProtocolError("the request document has no ServCode")
        self.service = root.find("Body/service")
        # The direct children of "service" as texts (the last of a name wins, an element
        # without text is the empty text); handlers that need nested data read self.service.
        self.params = {}
        if self.service is not None:
            for child in self.service:
                self.params[child.tag] = child.text or ""

    def param(self, name, default=""):
        return self.params.get(name, default)

    def as_json(self):
        return {"Time": self.time, "ServCode": self.serv_code, "AuthCode": self.auth_code,
                "Operator": self.operator, "service": self.params}


def _child_text(node, name):
    child = node.find(name)
    if child is None:
        return None
    return child.text or ""


# ----------------------------------------------------------------------------------------------
# Reply documents

def to_xml(content):
    """JSON-like content -> element text. A map writes one element per member in its order; a
    list under a key writes one element of that key per entry; texts are escaped; numbers and
    booleans are written as JSON writes them; null is the empty element."""
    if isinstance(content, str):
        return content          # already markup
    out = []
    for key, value in content.items():
        for entry in (value if isinstance(value, list) else [value]):
            out.append("<%s>%s</%s>" % (key, _value_xml(entry), key))
    return "".join(out)


def _value_xml(value):
    if value is None:
        return ""
    if isinstance(value, dict):
        return to_xml(value)
    if isinstance(value, bool):
        return "true" if value else "false"
    return escape_text(value)


def reply_document(serv_code, service=None, fault=None, body=True, time_text=None,
                   service_tag="service"):
    """The reply document: Root/Header (Time, ServCode, optional Fault) and Root/Body/service.

    service is JSON-like content (see to_xml) or ready markup; fault is a map with "faultCode"
    and "faultDesc" (either may be left out); body=False leaves out the Body element."""
    header = "<Time>%s</Time><ServCode>%s</ServCode>" % (
        escape_text(time_text or now_text()), escape_text(serv_code))
    if fault is not None:
        header += "<Fault>"
        for name in ("faultCode", "faultDesc"):
            if fault.get(name) is not None:
                header += "<%s>%s</%s>" % (name, escape_text(fault[name]), name)
        header += "</Fault>"
    doc = '<?xml version="1.0" encoding="UTF-8"?><Root><Header>%s</Header>' % header
    if body:
        doc += "<Body><%s>%s</%s></Body>" % (service_tag, to_xml(service or {}), service_tag)
    return doc + "</Root>"


# ----------------------------------------------------------------------------------------------
# Answer envelopes

def _lines(parts, pretty):
    if not pretty:
        return "".join(parts)
    # One element per line, indented by depth: the same answer as a pretty printer writes it.
    out, depth = [], 0
    for part in parts:
        closing = part.startswith("</")
        if closing:
            depth -= 1
        out.append("  " * depth + part)
        if not closing and not part.startswith("<?") and not part.endswith("/>") \
                and "</" not in part:
            depth += 1
    return "\n".join(out)


def _envelope_parts(prefix, inner):
    p = prefix
    head = ['<?xml version="1.0" encoding="utf-8"?>',
            '<%s:Envelope xmlns:%s="%s" xmlns:xsd="%s" xmlns:xsi="%s">'
            % (p, p, SOAP_ENV_NS, XSD_NS, XSI_NS),
            "<%s:Body>" % p]
    return head + inner + ["</%s:Body>" % p, "</%s:Envelope>" % p]


def answer_envelope(return_text, prefix="soapenv", pretty=False):
    """The answer of invokeServer holding the return text."""
    inner = ['<invokeServerResponse %s:encodingStyle="%s">' % (prefix, SOAP_ENC_NS),
             '<invokeServerReturn xsi:type="xsd:string">%s</invokeServerReturn>'
             % escape_text(return_text),
             "</invokeServerResponse>"]
    return _lines(_envelope_parts(prefix, inner), pretty).encode("utf-8")


def fault_envelope(faultstring, detail="", faultcode=DEFAULT_FAULT_CODE, prefix="soapenv",
                   fault_prefixed=True, pretty=False):
    """A SOAP fault. With fault_prefixed the Fault element carries the envelope's prefix; without,
    it is written unprefixed in the envelope namespace (a default namespace declaration), its
    children staying unqualified."""
    code = '<faultcode xmlns:ns1="%s">ns1:%s</faultcode>' % (FAULT_CODE_NS, escape_text(faultcode))
    rest = ["<faultstring>%s</faultstring>" % escape_text(faultstring),
            "<detail>%s</detail>" % escape_text(detail)]
    if fault_prefixed:
        inner = ["<%s:Fault>" % prefix, code] + rest + ["</%s:Fault>" % prefix]
    else:
        unqualified = [part.replace("<faultstring>", '<faultstring xmlns="">')
                           .replace("<detail>", '<detail xmlns="">') for part in rest]
        inner = ['<Fault xmlns="%s">' % SOAP_ENV_NS,
                 code.replace("<faultcode ", '<faultcode xmlns="" ')] + unqualified + ["</Fault>"]
    return _lines(_envelope_parts(prefix, inner), pretty).encode("utf-8")


def request_envelope(parameter_text):
    """The envelope the client posts (used by the tests and by hand-made requests)."""
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:xsi="%s" xmlns:xsd="%s" '
            'xmlns:soap="%s" xmlns=""><soap:Body><invokeServer><xml>%s</xml></invokeServer>'
            '</soap:Body></soap:Envelope>'
            % (XSI_NS, XSD_NS, SOAP_ENV_NS, parameter_text.replace("&", "&amp;"))).encode("utf-8")
