#include "builder/MeshBuilder.h"

#include <cmath>
#include <numbers>

#include "streams/MemoryStreams.h"

namespace {

struct TVec {
    double X = 0, Y = 0, Z = 0;
    TVec operator+(const TVec& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    TVec operator-(const TVec& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    TVec operator*(double k) const { return {X * k, Y * k, Z * k}; }
};

double Dot(const TVec& a, const TVec& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TVec Cross(const TVec& a, const TVec& b)
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
TVec Normalized(const TVec& v)
{
    const double l = std::sqrt(Dot(v, v));
    return l > 0 ? v * (1.0 / l) : v;
}
TMeshVec ToFloat(const TVec& v)
{
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}
TVec ToVec(const TMeshVec& v) { return {v[0], v[1], v[2]}; }

// Builds a mesh vertex by vertex; every triangle is turned so that its geometric normal
// agrees with the outward normals of its corners, so no generator has to get the corner
// order right by hand.
class TMeshWriter {
public:
    int32_t Vertex(const TVec& position, const TVec& normal)
    {
        Mesh.Vertices.push_back(ToFloat(position));
        Mesh.Normals.push_back(ToFloat(Normalized(normal)));
        return static_cast<int32_t>(Mesh.Vertices.size()) - 1;
    }

    TVec Position(int32_t i) const { return ToVec(Mesh.Vertices[static_cast<size_t>(i)]); }
    TVec Normal(int32_t i) const { return ToVec(Mesh.Normals[static_cast<size_t>(i)]); }

    void Triangle(int32_t a, int32_t b, int32_t c)
    {
        const TVec A = Position(a), B = Position(b), C = Position(c);
        const TVec outward = Normal(a) + Normal(b) + Normal(c);
        if (Dot(Cross(B - A, C - A), outward) < 0)
            std::swap(b, c);
        Mesh.Faces.push_back({a, b, c});
        Mesh.FacePoints.push_back(ToFloat((A + B + C) * (1.0 / 3.0)));
    }

    // Splits the quad a-b-c-d (corners in order around it) along its shorter diagonal.
    void Quad(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        const TVec A = Position(a), B = Position(b), C = Position(c), D = Position(d);
        if (Dot(C - A, C - A) <= Dot(D - B, D - B)) {
            Triangle(a, b, c);
            Triangle(a, c, d);
        } else {
            Triangle(a, b, d);
            Triangle(b, c, d);
        }
    }

    // A flat convex polygon of a solid around the origin, with its own vertices and normal.
    void FlatPolygon(const std::vector<TVec>& corners)
    {
        TVec centre, normal;
        for (size_t i = 0; i < corners.size(); ++i) {
            centre = centre + corners[i];
            normal = normal + Cross(corners[i], corners[(i + 1) % corners.size()]);
        }
        if (Dot(normal, centre) < 0)
            normal = normal * -1.0;
        std::vector<int32_t> ids;
        for (const TVec& c : corners)
            ids.push_back(Vertex(c, normal));
        for (size_t i = 1; i + 1 < ids.size(); ++i)
            Triangle(ids[0], ids[i], ids[i + 1]);
    }

    TMeshData Mesh;
};

constexpr double Pi = std::numbers::pi;

}  // namespace

TMeshData MakeBox() { return MakeChamferBox(0.0); }

TMeshData MakeChamferBox(double chamfer)
{
    TMeshWriter w;
    const double h = 0.5, i = 0.5 - chamfer;
    // Axis permutations: a face on axis k at side s, its square spanned by the other two.
    auto point = [](int axis, double along, double u, double v) {
        double c[3];
        c[axis] = along;
        c[(axis + 1) % 3] = u;
        c[(axis + 2) % 3] = v;
        return TVec{c[0], c[1], c[2]};
    };
    for (int axis = 0; axis < 3; ++axis)
        for (double s : {-h, h})
            w.FlatPolygon(
                {point(axis, s, -i, -i), point(axis, s, i, -i), point(axis, s, i, i), point(axis, s, -i, i)});
    if (chamfer > 0) {
        // Edges: between the face on axis a (side sa) and on axis b = a + 1 (side sb).
        for (int a = 0; a < 3; ++a)
            for (double sa : {-1.0, 1.0})
                for (double sb : {-1.0, 1.0}) {
                    const int b = (a + 1) % 3;
                    auto edge = [&](double onA, double onB, double t) {
                        double c[3];
                        c[a] = sa * onA;
                        c[b] = sb * onB;
                        c[(a + 2) % 3] = t;
                        return TVec{c[0], c[1], c[2]};
                    };
                    w.FlatPolygon({edge(h, i, -i), edge(h, i, i), edge(i, h, i), edge(i, h, -i)});
                }
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                for (double sz : {-1.0, 1.0})
                    w.FlatPolygon(
                        {{sx * h, sy * i, sz * i}, {sx * i, sy * h, sz * i}, {sx * i, sy * i, sz * h}});
    }
    return w.Mesh;
}

TMeshData MakeSphere(double radius, int32_t slices, int32_t stacks)
{
    TMeshWriter w;
    auto at = [&](double theta, double phi) {
        return TVec{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    };
    const int32_t top = w.Vertex({0, radius, 0}, {0, 1, 0});
    std::vector<int32_t> rings;
    for (int32_t st = 1; st < stacks; ++st)
        for (int32_t sl = 0; sl < slices; ++sl) {
            const TVec n = at(Pi * st / stacks, 2 * Pi * sl / slices);
            rings.push_back(w.Vertex(n * radius, n));
        }
    const int32_t bottom = w.Vertex({0, -radius, 0}, {0, -1, 0});
    auto ring = [&](int32_t st, int32_t sl) {
        return rings[static_cast<size_t>((st - 1) * slices + (sl % slices))];
    };
    for (int32_t sl = 0; sl < slices; ++sl) {
        w.Triangle(top, ring(1, sl), ring(1, sl + 1));
        for (int32_t st = 1; st + 1 < stacks; ++st)
            w.Quad(ring(st, sl), ring(st, sl + 1), ring(st + 1, sl + 1), ring(st + 1, sl));
        w.Triangle(bottom, ring(stacks - 1, sl + 1), ring(stacks - 1, sl));
    }
    return w.Mesh;
}

namespace {

// A closed tube of `sides` around a closed centre line given at `segments` points, with the
// frame of each ring from the line's direction and its offset from the axis.
template <typename Line>
void ClosedTube(TMeshWriter& w, Line line, int32_t segments, int32_t sides, double tubeRadius)
{
    std::vector<int32_t> ids;
    for (int32_t s = 0; s < segments; ++s) {
        const double u = 2 * Pi * s / segments;
        const TVec p = line(u), next = line(u + 1e-3);
        const TVec t = Normalized(next - p);
        const TVec b = Normalized(Cross(t, next + p));
        const TVec n = Cross(b, t);
        for (int32_t k = 0; k < sides; ++k) {
            const double a = 2 * Pi * k / sides;
            const TVec dir = n * std::cos(a) + b * std::sin(a);
            ids.push_back(w.Vertex(p + dir * tubeRadius, dir));
        }
    }
    auto at = [&](int32_t s, int32_t k) {
        return ids[static_cast<size_t>((s % segments) * sides + (k % sides))];
    };
    for (int32_t s = 0; s < segments; ++s)
        for (int32_t k = 0; k < sides; ++k)
            w.Quad(at(s, k), at(s, k + 1), at(s + 1, k + 1), at(s + 1, k));
}

}  // namespace

TMeshData MakeTorusKnot(int32_t p, int32_t q, double radius, double loopRadius, double tubeRadius,
                        int32_t segments, int32_t sides)
{
    TMeshWriter w;
    auto line = [=](double u) {
        const double r = radius + loopRadius * std::cos(q * u);
        return TVec{r * std::cos(p * u), r * std::sin(p * u), loopRadius * std::sin(q * u)};
    };
    ClosedTube(w, line, segments, sides, tubeRadius);
    return w.Mesh;
}

TMeshData MakeWormhole(double innerRadius, double outerRadius, double length, int32_t segments, int32_t sides)
{
    TMeshWriter w;
    // The centre line winds a little in x and y as it runs along z.
    auto centre = [&](double s) {
        return TVec{innerRadius * 0.8 * std::sin(2 * Pi * s), innerRadius * 0.5 * std::sin(4 * Pi * s + 1.0),
                    (s - 0.5) * length};
    };
    struct TRing {
        TVec Centre, Axis, Side, Up;
    };
    std::vector<TRing> rings;
    for (int32_t s = 0; s <= segments; ++s) {
        const double f = static_cast<double>(s) / segments;
        const TVec c = centre(f), axis = Normalized(centre(f + 1e-4) - centre(f - 1e-4));
        const TVec side = Normalized(Cross({0, 1, 0}, axis)), up = Cross(axis, side);
        rings.push_back({c, axis, side, up});
    }
    auto radial = [&](const TRing& r, int32_t k) {
        const double a = 2 * Pi * k / sides;
        return r.Side * std::cos(a) + r.Up * std::sin(a);
    };
    for (double wallRadius : {outerRadius, innerRadius}) {
        const double facing = wallRadius == outerRadius ? 1.0 : -1.0;  // the inner wall faces the bore
        std::vector<int32_t> ids;
        for (const TRing& r : rings)
            for (int32_t k = 0; k < sides; ++k)
                ids.push_back(w.Vertex(r.Centre + radial(r, k) * wallRadius, radial(r, k) * facing));
        auto at = [&](int32_t s, int32_t k) { return ids[static_cast<size_t>(s * sides + (k % sides))]; };
        for (int32_t s = 0; s < segments; ++s)
            for (int32_t k = 0; k < sides; ++k)
                w.Quad(at(s, k), at(s, k + 1), at(s + 1, k + 1), at(s + 1, k));
    }
    // The two end rings, flat, facing out along the line.
    for (int32_t end : {0, segments}) {
        const TRing& r = rings[static_cast<size_t>(end)];
        const TVec n = r.Axis * (end == 0 ? -1.0 : 1.0);
        std::vector<int32_t> outer, inner;
        for (int32_t k = 0; k < sides; ++k) {
            outer.push_back(w.Vertex(r.Centre + radial(r, k) * outerRadius, n));
            inner.push_back(w.Vertex(r.Centre + radial(r, k) * innerRadius, n));
        }
        const auto count = static_cast<size_t>(sides);
        for (size_t k = 0; k < count; ++k)
            w.Quad(outer[k], outer[(k + 1) % count], inner[(k + 1) % count], inner[k]);
    }
    return w.Mesh;
}

std::vector<TNamedMesh> ShowMeshes()
{
    // The 3D parts look from 200-300 units away with a vertical half-view of about 0.56 of the
    // distance; knots reaching about 95 and 130 units from the middle fill a good part of the frame.
    // The boxes are scaled by the parts and the physics bodies, so they are of unit size.
    return {
        {"sphere50.mesh", MakeSphere(50.0, 24, 16)},
        {"lightknot100.mesh", MakeTorusKnot(2, 3, 60.0, 25.0, 9.0, 192, 10)},
        {"mediumknot100.mesh", MakeTorusKnot(2, 3, 80.0, 32.0, 20.0, 192, 14)},
        {"chamfer1.mesh", MakeChamferBox(0.12)},
        {"box1.mesh", MakeBox()},
        {"wormhole.mesh", MakeWormhole(40.0, 50.0, 800.0, 64, 24)},
    };
}

TFluxMesh ToFluxMesh(const TMeshData& mesh)
{
    TFluxMesh out;
    for (const TMeshVec& v : mesh.Vertices)
        out.Vertices.Add({v[0], v[1], v[2]});
    for (const TMeshVec& v : mesh.Normals)
        out.Normals.Add({v[0], v[1], v[2]});
    for (const TMeshVec& v : mesh.FacePoints)
        out.FacePoints.Add({v[0], v[1], v[2]});
    for (const auto& f : mesh.Faces)
        out.Faces.AddFace({{f[0], f[1], f[2]}, {0, 0, 0}});
    return out;
}

std::vector<uint8_t> MakeMeshRecord(const TMeshData& mesh)
{
    TMemoryStream stream;
    ToFluxMesh(mesh).SaveToStream(stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}
